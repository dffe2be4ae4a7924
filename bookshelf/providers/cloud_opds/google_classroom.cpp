#include "providers/cloud_opds/google.h"
#include "providers/cloud_opds/google_files.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

QNetworkReply* GoogleClassroom::createCategoriesRequest(const QString&) {
    return authorizedGet(url + "courses");
}

std::optional<Category> GoogleClassroom::parseCategoriesReply(const QByteArray& body, const QString&) {
    // Without courses the service leaves their field out.
    const auto answer = QJsonDocument::fromJson(body);
    if (!answer.isObject())
        return std::nullopt;
    Category root;
    for (const QJsonValue course : answer["courses"].toArray()) {
        const QString name = course["name"].toString() + " - " + course["section"].toString();
        if (course["courseState"] == "ACTIVE")
            root.children.append(bookListCategory(name, course["id"].toString()));
    }
    return root;
}

QString GoogleClassroom::listingAddress(const QString& categoryFilter) {
    return url + "courses/" + pathSegment(categoryFilter) + "/courseWorkMaterials?pageSize=1000";
}

CloudProvider::ListingPart GoogleClassroom::parseListing(const QJsonObject& reply, const QString& firstAddress) {
    ListingPart part{.nextAddress = nextPartAddress(reply, firstAddress)};
    for (const QJsonValue courseWork :
         reply[reply.contains("courseWork") ? "courseWork" : "courseWorkMaterial"].toArray()) {
        for (const QJsonValue material : courseWork["materials"].toArray()) {
            if (const auto listed = readMaterial(material.toObject(), courseWork.toObject()))
                part.books.push_back(*listed);
        }
    }
    return part;
}

std::optional<CloudProvider::ListedBook> GoogleClassroom::readMaterial(const QJsonObject& material,
                                                                       const QJsonObject& courseWork) const {
    const auto bookOf = [&](const QJsonValue& item) {
        Content::Book book;
        book.title = item["title"].toString() + " - " + courseWork["title"].toString();
        book.description = courseWork["description"].toString();
        book.thumbnailUrl = item["thumbnailUrl"].toString();
        book.localId = item["id"].toString("1234");
        book.contentProviderId = contentProviderId;
        return book;
    };

    if (material.contains("driveFile")) {
        const QJsonValue file = material["driveFile"]["driveFile"];
        Content::Book book = bookOf(file);
        book.id = book.localId;
        book.setMetaValue("webViewLink", file["alternateLink"].toString());
        return ListedBook{book, true};
    }

    constexpr std::pair<const char*, const char*> addressKeys[] = {
        {"youtubeVideo", "alternateLink"}, {"link", "url"}, {"form", "formUrl"}};
    for (const auto& [kind, addressKey] : addressKeys) {
        if (!supportLinks || !material.contains(kind))
            continue;
        Content::Book book = bookOf(material[kind]);
        book.addLocation({material[kind][addressKey].toString(), hyperlinkType});
        book.generateId();
        return ListedBook{book};
    }
    return std::nullopt;
}

bool GoogleClassroom::applyLookup(Content::Book& book, const QJsonObject& reply) {
    applyOwners(book, reply);
    return applyDriveFile(book, reply);
}

QNetworkReply* GoogleClassroom::createBookInfoRequest(const Content::Book& book) {
    return authorizedGet(driveFileAddress(book.localId, "?fields=*&supportsAllDrives=true"));
}

void GoogleClassroom::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    const QJsonObject resource = QJsonDocument::fromJson(body).object();
    if (resource.isEmpty())
        return;
    applyLookup(book, resource);
    book.locations.first().mimetype = localMimeType(book.locations.first().mimetype);
}

FileDownload* GoogleClassroom::getFileDownload(const Content::Book& book, const Content::Location&) {
    return createGoogleDownload(book, driveFileAddress(book.localId), token, workFolder);
}

} // namespace bs::ContentProvider::Implementations
