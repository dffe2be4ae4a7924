#include "providers/cloud_opds/microsoft.h"

#include "core/file_names.h"
#include "providers/cloud_opds/cloud_download.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace bs::ContentProvider::Implementations {

namespace {

/// Gives the book the author and the location of a drive item. False when the reader cannot open its type.
bool applyDriveItem(Content::Book& book, const QJsonObject& item) {
    book.author = item["createdBy"]["user"]["displayName"].toString();
    book.locations = {{item["@microsoft.graph.downloadUrl"].toString(), item["file"]["mimeType"].toString()}};
    return isReadableType(book.locations.first().mimetype);
}

Category parseFolders(const QJsonObject& reply, const FolderMenu& folder) {
    Category menu = folder.emptyMenu();
    if (!reply.contains("value"))
        return menu;
    for (const QJsonValue item : reply["value"].toArray()) {
        if (item.toObject().contains("folder"))
            menu.children.append(FolderMenu::folderEntry(item["id"].toString(), item["name"].toString()));
    }
    menu.children.append(folder.viewFilesEntry());
    return menu;
}

/// The id comes from the title alone. A later resource of the same title also mixes in its own id.
void assignDistinctId(Content::Book& book, QSet<QString>& usedIds) {
    book.generateId();
    if (usedIds.contains(book.id)) {
        book.edition = book.localId;
        book.generateId();
        book.edition.clear();
    }
    usedIds.insert(book.id);
}

} // namespace

QNetworkReply* GraphProvider::createBookInfoRequest(const Content::Book& book) {
    const QString address = book.metaValue("driveFileUrl");
    return isHttpUrl(address) ? linkedGet(QUrl(address)) : nullptr;
}

void GraphProvider::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    if (const QJsonObject item = QJsonDocument::fromJson(body).object(); !item.isEmpty())
        applyLookup(book, item);
}

bool GraphProvider::applyLookup(Content::Book& book, const QJsonObject& reply) {
    const bool readable = applyDriveItem(book, reply);
    book.setMetaValue("downloadUrl", book.locations.first().url);
    return readable;
}

FileDownload* GraphProvider::getFileDownload(const Content::Book& book, const Content::Location&) {
    const Content::Location first = book.locations.value(0);
    // A link leads to anybody's site, and a file's download address, which the service gave, is its own.
    const QString sentToken = first.mimetype == hyperlinkType ? QString() : tokenFor(first.url);
    return new CloudDownload(book, first.url, sentToken, qts::makePath(workFolder, {book.title}));
}

QString MSOneDrive::childrenAddress(const QString& folderId) const {
    return url + "me/drive/items/" + pathSegment(folderId) + "/children";
}

CategoryFuturePtr MSOneDrive::getCategories(const QString& categoryId) {
    const FolderMenu folder = trail_.open(categoryId);
    const auto future = qts::makeFuture<Category>();
    QNetworkReply* reply = authorizedGet(childrenAddress(folder.folderId()) + "?$filter=folder%20ne%20null");
    whenReplied(logged(reply), this, future,
                [=](const HttpResponse& response) { future->resolve(parseFolders(response.json(), folder)); });
    return future;
}

QString MSOneDrive::listingAddress(const QString& categoryFilter) {
    return childrenAddress(trail_.viewFiles(categoryFilter)) + "?$top=999";
}

CloudProvider::ListingPart MSOneDrive::parseListing(const QJsonObject& reply, const QString&) {
    ListingPart part{.nextAddress = reply["@odata.nextLink"].toString()};
    for (const QJsonValue item : reply["value"].toArray()) {
        Content::Book book;
        book.id = item["id"].toString();
        book.localId = book.id;
        book.title = item["name"].toString();
        book.contentProviderId = contentProviderId;
        if (applyDriveItem(book, item.toObject()))
            part.books.push_back({book});
    }
    return part;
}

QNetworkReply* MSEducation365::createCategoriesRequest(const QString&) {
    return authorizedGet(url + "me/classes/");
}

std::optional<Category> MSEducation365::parseCategoriesReply(const QByteArray& body, const QString&) {
    const auto answer = QJsonDocument::fromJson(body);
    if (!answer["value"].isArray())
        return std::nullopt;
    Category root;
    for (const QJsonValue entry : answer["value"].toArray()) {
        const QString name = entry["displayName"].toString() + " - " + entry["description"].toString();
        root.children.append(bookListCategory(name, entry["id"].toString()));
    }
    return root;
}

QString MSEducation365::listingAddress(const QString& categoryFilter) {
    return url + "/classes/" + pathSegment(categoryFilter) + "/assignments?$expand=resources";
}

CloudProvider::ListingPart MSEducation365::parseListing(const QJsonObject& reply, const QString&) {
    ListingPart part;
    QSet<QString> usedIds;
    for (const QJsonValue assignment : reply["value"].toArray()) {
        for (const QJsonValue entry : assignment["resources"].toArray()) {
            const QJsonObject resource = entry["resource"].toObject();
            const bool isLink = resource.contains("link");
            if (isLink && !supportLinks)
                continue;
            Content::Book book;
            book.title = resource["displayName"].toString() + " - " + assignment["displayName"].toString();
            book.localId = entry["id"].toString();
            book.description = assignment["instructions"]["content"].toString();
            book.contentProviderId = contentProviderId;
            if (isLink) {
                book.addLocation({resource["link"].toString(), hyperlinkType});
            } else {
                book.addMetaNvp("driveFileUrl", resource["fileUrl"].toString());
                book.addMetaNvp("localName", resource["displayName"].toString());
            }
            assignDistinctId(book, usedIds);
            part.books.push_back({book, !isLink});
        }
    }
    return part;
}

} // namespace bs::ContentProvider::Implementations
