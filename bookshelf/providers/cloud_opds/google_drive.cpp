#include "providers/cloud_opds/google.h"
#include "providers/cloud_opds/google_files.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char folderType[] = "application/vnd.google-apps.folder";
constexpr char sharedRoot[] = "cat_sharedRoot";
constexpr char listingPath[] = "files?corpora=user&pageSize=1000&q=";

QString childrenOf(const QString& folderId, const char* ending) {
    return folderId == sharedRoot ? "not 'me' in owners " : "parents in \"" + percentEncoded(folderId) + '"' + ending;
}

Category parseFolders(const QJsonObject& reply, const FolderMenu& folder) {
    Category menu = folder.emptyMenu();
    if (!reply.contains("files"))
        return menu;
    for (const QJsonValue file : reply["files"].toArray()) {
        if (file["mimeType"] == folderType)
            menu.children.append(FolderMenu::folderEntry(file["id"].toString(), file["name"].toString()));
    }
    if (folder.isRoot())
        menu.children.append(FolderMenu::folderEntry(sharedRoot, "Shared with me"));
    menu.children.append(folder.viewFilesEntry());
    return menu;
}

} // namespace

CategoryFuturePtr GoogleDrive::getCategories(const QString& categoryId) {
    const FolderMenu folder = trail_.open(categoryId);
    const QString address =
        url + listingPath + childrenOf(folder.folderId(), "") + "and mimeType = '" + folderType + "'";
    const auto future = qts::makeFuture<Category>();
    whenReplied(logged(authorizedGet(address)), this, future,
                [=](const HttpResponse& response) { future->resolve(parseFolders(response.json(), folder)); });
    return future;
}

QString GoogleDrive::listingAddress(const QString& categoryFilter) {
    return url + listingPath + childrenOf(trail_.viewFiles(categoryFilter), " ") + "and mimeType != '" + folderType +
           "' and trashed=false";
}

CloudProvider::ListingPart GoogleDrive::parseListing(const QJsonObject& reply, const QString& firstAddress) {
    ListingPart part{.nextAddress = nextPartAddress(reply, firstAddress)};
    for (const QJsonValue file : reply["files"].toArray()) {
        Content::Book book;
        book.id = file["id"].toString();
        book.localId = book.id;
        book.title = file["name"].toString();
        book.contentProviderId = contentProviderId;
        if (applyDriveFile(book, file.toObject()))
            part.books.push_back({book});
    }
    return part;
}

QNetworkReply* GoogleDrive::createBookInfoRequest(const Content::Book& book) {
    return authorizedGet(driveFileAddress(book.localId, "?fields=*"));
}

void GoogleDrive::parseBookInfoReply(Content::Book& book, const QByteArray& body) {
    const QJsonObject resource = QJsonDocument::fromJson(body).object();
    applyOwners(book, resource);
    book.thumbnailUrl = resource["thumbnailLink"].toString(book.thumbnailUrl);
}

FileDownload* GoogleDrive::getFileDownload(const Content::Book& book, const Content::Location&) {
    return createGoogleDownload(book, url + "files/" + pathSegment(book.localId), token, workFolder);
}

} // namespace bs::ContentProvider::Implementations
