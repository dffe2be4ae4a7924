#include "core/download_manager.h"

#include "core/network_manager.h"

namespace bs {

namespace {
constexpr int maxActiveDownloads = 3;
}

DownloadManager::~DownloadManager() {
    const QList<FileDownload*> running = std::exchange(active_, {});
    for (FileDownload* download : std::exchange(pending_, {}) + running) {
        download->disconnect(this);
        download->deleteLater();
    }
    if (!NetworkManager::exists())
        return;
    for (FileDownload* download : running)
        download->abort();
}

FileDownload* DownloadManager::addDownload(FileDownload* download) {
    if (download->hasEnded()) {
        download->deleteLater();
        return nullptr;
    }
    for (const auto ended :
         {&FileDownload::downloadComplete, &FileDownload::downloadFailed, &FileDownload::downloadAborted})
        connect(download, ended, this, &DownloadManager::OnDownloadComplete);
    pending_.append(download);
    startWaiting();
    return download->hasEnded() ? nullptr : download;
}

FileDownload* DownloadManager::queueFileDownload(const QUrl& url, const QString& fileName) {
    return addDownload(new FileDownload(url, fileName));
}

FileDownload* DownloadManager::at(int index) const {
    return index < active_.size() ? active_.value(index) : pending_.value(index - active_.size());
}

FileDownload* DownloadManager::find(const QString& id) const {
    for (FileDownload* download : pending_ + active_) {
        if (download->id == id)
            return download;
    }
    return nullptr;
}

void DownloadManager::OnDownloadComplete(FileDownload* download) {
    download->disconnect(this);
    download->deleteLater();
    active_.removeOne(download);
    pending_.removeOne(download);
    startWaiting();
}

void DownloadManager::startWaiting() {
    // A download may end inside its own start, which leads back here.
    if (std::exchange(starting_, true))
        return;
    while (active_.size() < maxActiveDownloads && !pending_.isEmpty()) {
        FileDownload* download = pending_.takeFirst();
        active_.append(download);
        if (!download->start())
            download->fail();
    }
    starting_ = false;
}

} // namespace bs
