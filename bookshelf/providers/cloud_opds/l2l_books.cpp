#include "providers/cloud_opds/l2l_books.h"

#include "providers/cloud_opds/l2l_client.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace bs::ContentProvider::Implementations::l2l {

namespace {

/// From a text such as "12 M" or "345 kB".
int sizeOf(const QString& text) {
    const QStringList parts = text.toLower().split(' ');
    if (parts.size() != 2)
        return 0;
    const qint64 unit = parts[1] == "m" ? 1'000'000 : parts[1] == "kb" ? 1000 : 1;
    return Content::cappedSize(parts[0].toInt() * unit);
}

QString cleanDescription(QString text) {
    static const QRegularExpression tag(R"(</?[0-9a-zA-Z ]*/?>|<(p|font|span) (align|class|style)="[^>]*">)");
    text.remove(tag).remove('\t');
    return text.replace("&nbsp;", " ")
        .replace("&amp;", "&")
        .replace("&apos;", "'")
        .replace("&quot;", "\"")
        .replace("&lt;", "<")
        .replace("&gt;", ">");
}

} // namespace

Content::Book makeBook(const QString& title, const QString& usi, const QString& mimeType,
                       const QString& contentProviderId) {
    Content::Book book;
    book.title = title;
    book.localId = usi;
    book.edition = usi;
    book.contentProviderId = contentProviderId;
    book.addLocation({{}, mimeType});
    book.generateId();
    return book;
}

SearchResult parseSearchResults(const QJsonObject& results, const QString& contentProviderId) {
    SearchResult result{.total = results["count"].toInt(), .pageCount = results["page_count"].toInt()};
    for (const QJsonValue row : results["rows"].toArray()) {
        const QString mimeType = formatMimeType(row["type"].toString());
        if (row["is_work"].toBool() || mimeType == unknownFormat)
            continue;
        Content::Book book =
            makeBook(row["title"].toString(), row["caption_usi"].toString(), mimeType, contentProviderId);
        book.author = row["author"].toString();
        book.thumbnailUrl = row["thumb"].toString();
        book.addMetaNvps({{"X-Subtitle", row["subtitle"].toString()},
                          {"item-type", row["type"].toString()},
                          {"parsed-format-string", mimeType},
                          {"is-work", "false"},
                          {"caption-usi", book.localId},
                          {"subtitle", row["subtitle"].toString()},
                          {"thumbnail", book.thumbnailUrl}});
        result.items.append(book);
    }
    return result;
}

void applyDownloadDetails(Content::Book& book, const QJsonObject& details, const QString& siteRoot) {
    book.title = details["title"].toString();
    book.author = details["author"].toString();
    book.edition = details["edition"].toString();
    book.language = details["languages"].toString();
    book.description = cleanDescription(details["description"].toString());
    if (const QString image = details["img_src"].toString(); !image.isEmpty())
        book.thumbnailUrl = siteRoot + image;

    // A map, for the groups are numbered in the text order of their ids.
    const QVariantMap groups = details["groups"].toObject().toVariantMap();
    book.setMetaValue("ShowL2LConfirmDlg", "true");
    book.setMetaValue("GroupCount", QString::number(groups.size()));
    if (!groups.isEmpty())
        book.locations.clear();
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const QString index = QString::number(book.locations.size());
        book.setMetaValue("Group" + index, group.key());
        book.setMetaValue("GroupName" + index, group->toString());
        book.addLocation({group.key(), formatMimeType(details["type"].toString()), sizeOf(details["size"].toString())});
    }
    book.setMetaValue("purchased", details["already_purchased"].toBool() ? "true" : "false");
}

} // namespace bs::ContentProvider::Implementations::l2l
