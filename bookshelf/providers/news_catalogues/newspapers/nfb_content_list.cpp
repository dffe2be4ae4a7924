#include "providers/news_catalogues/newspapers/nfb_content_list.h"

#include "core/xml_reader.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::nfb {

namespace {

Content::Issue issueOf(const QString& dateText, const QString& kind) {
    const QDate date = QDate::fromString(dateText, "yyyy-MM-dd");
    Content::Issue issue;
    issue.name = dateText;
    issue.edition = date.toString(Qt::TextDate);
    issue.publicationDate = date.startOfDay();
    issue.locations.append({kind, "application/x-daisy3TextOnly+zip"});
    return issue;
}

ContentItem itemOf(const QXmlStreamAttributes& attributes) {
    static const QHash<QString, QString> issueKinds = {
        {"currentissue", "Current"}, {"previousissue", "Previous"}, {"majorissue", "Major"}};
    ContentItem item;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.name().toString().toLower();
        const QString value = attribute.value().toString();
        if (name == "contentid")
            item.contentId = value;
        else if (name == "contentname")
            item.contentName = value;
        else if (name == "group")
            item.groups = value.split(';', Qt::SkipEmptyParts);
        else if (issueKinds.contains(name))
            item.issues.append(issueOf(value, issueKinds[name]));
    }
    for (Content::Issue& issue : item.issues)
        issue.id = item.contentId + issue.name;
    return item;
}

} // namespace

QVector<ContentItem> parseContentList(const QByteArray& xml, bool areFavourites, const QByteArray& contentType) {
    QVector<ContentItem> items;
    qts::readXmlText(xmlTextOf(xml, contentType), [&](const QString& name, const QXmlStreamAttributes& attributes) {
        if (!news::equalsIgnoringCase(name, "content"))
            return;
        ContentItem item = itemOf(attributes);
        if (areFavourites)
            item.groups.append(favouriteGroup);
        if (!item.issues.isEmpty())
            items.append(item);
    });
    std::stable_sort(items.begin(), items.end(), [](const ContentItem& one, const ContentItem& other) {
        return one.contentName.localeAwareCompare(other.contentName) < 0;
    });
    return items;
}

} // namespace bs::nfb
