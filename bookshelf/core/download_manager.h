/// Runs three downloads at a time and queues the rest. It owns them, and disposes of each once it has ended. For the
/// bookshelf thread.
#pragma once

#include "core/file_download.h"

namespace bs {

class DownloadManager : public QObject {
public:
    /// Aborts what is running.
    ~DownloadManager() override;

    /// Takes the download over; connect to its signals first. Null when it has ended in the attempt to start it.
    FileDownload* addDownload(FileDownload* download);
    FileDownload* queueFileDownload(const QUrl& url, const QString& fileName);

    int count() const { return active_.size() + pending_.size(); }
    /// The running downloads come first. Null for an index out of range.
    FileDownload* at(int index) const;
    FileDownload* find(const QString& id) const;

private:
    void OnDownloadComplete(FileDownload* download);
    void startWaiting();

    QList<FileDownload*> pending_;
    QList<FileDownload*> active_;
    bool starting_ = false;
};

} // namespace bs
