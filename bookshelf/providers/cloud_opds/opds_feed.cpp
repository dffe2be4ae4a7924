#include "providers/cloud_opds/opds_feed.h"

#include "core/formats.h"
#include "core/http.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char acquisition[] = "http://opds-spec.org/acquisition";
constexpr char openAccess[] = "http://opds-spec.org/acquisition/open-access";
constexpr char borrow[] = "http://opds-spec.org/acquisition/borrow";
constexpr int mayBeBorrowed = 1;

/// Empty for a link that does not lead to the web.
QString resolveUrl(const QUrl& feedAddress, const QString& href) {
    return linkedAddress(feedAddress, href).toString(QUrl::FullyEncoded);
}

qint64 sizeOf(const QJsonValue& value) {
    return value.isDouble() ? value.toVariant().toLongLong() : value.toString().toLongLong();
}

QString authorOf(const QJsonValue& author) {
    if (!author.isArray())
        return author.toString(author["name"].toString());
    QStringList names;
    for (const QJsonValue entry : author.toArray())
        names.append(entry["name"].toString());
    names.removeAll({});
    return names.join(' ');
}

/// Empty for a type that cannot be read.
QString locationType(const QString& linkType, const QString& support) {
    const bool isPlainZip = linkType == "application/zip";
    if (!isPlainZip && !Content::getFormat(linkType))
        return {};
    if (support == "Y" || support == "SP")
        return "application/x-daisy202AudioOnly+zip";
    if (support == "SM" || support == "SA")
        return "application/x-daisy202TextAndAudio+zip";
    // The library takes no archive of an unnamed kind; in these catalogues it holds a talking book.
    return isPlainZip ? "application/x-daisy202+zip" : linkType;
}

void readMetadata(Content::Book& book, const QJsonObject& metadata) {
    book.title = metadata["title"].toString();
    book.author = authorOf(metadata["author"]);
    book.description = metadata["description"].toString();
    book.language = metadata[metadata.contains("language_lv1") ? "language_lv1" : "language"].toString();
    book.localId = metadata[metadata.contains("isbn") ? "isbn" : "identifier"].toString();

    book.setMetaValue("filler", "filler");
    const QJsonValue publisher =
        metadata["publisher"].isObject() ? metadata["publisher"]["name"] : metadata["publisher"];
    if (publisher.isString())
        book.setMetaValue("X-Publisher", publisher.toString());
    if (metadata.contains("publisher_year"))
        book.setMetaValue("X-Date", metadata["publisher_year"].toString());
    book.setMetaValue("X-language", book.language);
    if (metadata.contains("isbn"))
        book.addMetaNvp("X-ISBN", book.localId);
}

void readLink(Content::Book& book, const QJsonObject& link, const QJsonObject& metadata, const QUrl& feedAddress) {
    const QString relation = link["rel"].toString();
    const QString address = resolveUrl(feedAddress, link["href"].toString());
    if (address.isEmpty())
        return;
    if (relation == "self" && link.contains("href"))
        book.addMetaNvp("selfLink", address);
    if (relation != acquisition && relation != openAccess && relation != borrow)
        return;
    if (relation == borrow)
        book.flags = mayBeBorrowed;
    const QString type = locationType(link["type"].toString(), metadata["support"].toString());
    // The publication's size is told for all its forms at once, and is only a hint for each file.
    const qint64 ownSize = sizeOf(link["x-download-size-in-bytes"]);
    const bool isOwn = ownSize > 0;
    if (!type.isEmpty())
        book.addLocation({address, type, isOwn ? ownSize : std::max<qint64>(sizeOf(metadata["size"]), 0), isOwn});
}

} // namespace

QVector<Content::Book> parsePublications(const QJsonObject& feed, const QUrl& feedAddress,
                                         const QString& contentProviderId) {
    const QJsonValue publications =
        feed.contains("publications") ? feed["publications"] : feed["groups"][0]["publications"];
    QVector<Content::Book> books;
    for (const QJsonValue publication : publications.toArray()) {
        Content::Book book;
        if (publication.toObject().contains("metadata")) {
            const QJsonObject metadata = publication["metadata"].toObject();
            book.contentProviderId = contentProviderId;
            readMetadata(book, metadata);
            if (const QString image = publication["images"][0]["href"].toString(); !image.isEmpty())
                book.thumbnailUrl = resolveUrl(feedAddress, image);
            for (const QJsonValue link : publication["links"].toArray())
                readLink(book, link.toObject(), metadata, feedAddress);
        }
        book.generateId();
        books.append(book);
    }
    return books;
}

std::optional<QString> navigationFilter(const QUrl& feedAddress, const QString& href) {
    if (href.isEmpty())
        return "Z";
    const QString address = resolveUrl(feedAddress, href);
    return address.isEmpty() ? std::nullopt : std::optional<QString>('Z' + address);
}

bool isFeed(const QByteArray& body) {
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    return std::ranges::any_of(std::initializer_list<const char*>{"publications", "groups", "navigation", "metadata"},
                               [&](const char* member) { return feed.contains(QLatin1String(member)); });
}

void parsePublicationDetails(Content::Book& book, const QJsonObject& feed) {
    for (const QJsonValue group : feed["groups"].toArray()) {
        const QJsonObject metadata = group["publications"][0]["metadata"].toObject();
        if (metadata.contains("description"))
            book.description = metadata["description"].toString();
        if (metadata.contains("narrator"))
            book.setMetaValue("X-narrator", metadata["narrator"]["name"].toString());
    }
}

} // namespace bs::ContentProvider::Implementations
