/// The download of a book of several files, three at a time, reported as one. When a file fails or the download is
/// aborted, all its files are removed.
#pragma once

#include "core/book_download.h"

#include <QSet>

#include <vector>

namespace bs {

/// A subclass that must ask for its file list sets `prefetch`, adds the files from `prepare` onwards and then calls
/// `finishPrefetch`. Starting with no files fails.
class MultiFileDownload : public BookDownload {
    Q_OBJECT

public:
    MultiFileDownload() = default;
    MultiFileDownload(const QString& source, const QString& fileName, qint64 size);

    /// Takes ownership. A size of 0 or less is learnt from the transfer.
    virtual void addFileDownload(FileDownload* download, qint64 size);
    virtual void addFile(const QString& source, const QString& fileName, qint64 size);

    QStringList fileNames() const;
    int runningCount() const { return static_cast<int>(running_.size()); }
    /// Each is true for a download without files, also once its files have been removed.
    bool allFinished() const { return allIn(FileState::Finished); }
    bool allFailed() const { return allIn(FileState::Failed); }

    /// Every file counts the same share of the progress, whatever its size.
    bool progressByCount = false;

protected:
    /// Called once before the first file starts.
    virtual void onBeforeStartFiles() {}
    /// Called when the last file has arrived; completes the download. A subclass may do more and end it itself.
    virtual void onAllFilesFinished() { succeed(); }
    /// Fails the download with the file's message.
    virtual void OnDownloadFailed(FileDownload* download);
    /// Called whenever a file advances.
    virtual void reportCombinedProgress();

    /// Goes on without a file that has failed, and removes what arrived of it.
    void dropFile(FileDownload* download);
    /// The share of the files that have ended.
    double finishedFraction() const;

    bool startTransfer() override;
    void discardOutput() override;

private:
    enum class FileState { Waiting, Running, Failed, Finished };

    struct FileEntry {
        /// A child of this download.
        FileDownload* download;
        qint64 size;
        FileState state = FileState::Waiting;
    };

    bool allIn(FileState state) const;
    void startNext();
    void onFileProgress(std::size_t index, qint64 total);
    /// A file that has arrived, or that was dropped.
    void onFileEnded(std::size_t index, FileState outcome);
    double combinedProgress() const;
    qint64 bytesDone(const FileEntry& entry) const;

    std::vector<FileEntry> files_;
    QSet<std::size_t> running_;
    std::size_t nextToStart_ = 0;
    std::size_t endedCount_ = 0;
    qint64 expectedTotal_ = 0;
    qint64 finishedBytes_ = 0;
};

} // namespace bs
