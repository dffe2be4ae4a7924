#include "providers/news_catalogues/shared/downloads.h"

#include "core/file_names.h"
#include "core/files.h"

#include <QDir>

namespace bs::news {

void PreparedDownload::transferFrom(const QString& address, const QString& failure) {
    if (isHttpUrl(QUrl(address)))
        onPrefetchComplete(address, file.fileName());
    else
        fail(failure);
}

Await PreparedDownload::awaiter() {
    return [this](QNetworkReply* request, ReplyHandler handler) { await(request, std::move(handler)); };
}

void AuthorisedDownload::onBeforeStart(QNetworkRequest& request) {
    if (!mayReceiveCredentials(service_, request.url()))
        return;
    for (const auto& [name, value] : std::as_const(credentials_))
        request.setRawHeader(name, value);
}

FolderDownload::FolderDownload(const Content::Book& content, const QString& parentFolder)
    : folder(qts::reserveFolder(parentFolder, content.title, content.id)) {
    setBook(content);
    prefetch = true;
}

FolderDownload::~FolderDownload() {
    if (!hasEnded())
        removeFolder(folder);
}

QString FolderDownload::memberPath(const QString& name) const {
    return name.contains('/') || name.contains('\\') ? QString() : qts::confinedPath(folder, name);
}

bool FolderDownload::addMember(const QString& address, const QString& name, qint64 size, const QString& bearerToken) {
    const QString path = memberPath(name);
    if (path.isEmpty() || !isHttpUrl(QUrl(address))) {
        fail();
        return false;
    }
    auto* member = new FileDownload(QUrl(address), path);
    member->token = bearerToken;
    addFileDownload(member, size);
    return true;
}

bool FolderDownload::writeMember(const QString& name, const QByteArray& bytes) {
    const QString path = memberPath(name);
    if (!path.isEmpty() && qts::replaceFile(path, bytes))
        return true;
    fail();
    return false;
}

void FolderDownload::setMainFile(const QString& name) {
    url = QUrl(name);
    file.setFileName(memberPath(name));
}

void FolderDownload::transferSingle(const QString& address, const QString& name) {
    if (!addMember(address, name))
        return;
    setMainFile(name);
    finishPrefetch();
}

void FolderDownload::discardOutput() {
    MultiFileDownload::discardOutput();
    removeFolder(folder);
}

void removeFolder(const QString& folder) {
    if (qts::removeDir(folder, true))
        QDir().rmdir(folder);
}

} // namespace bs::news
