#include "core/multi_file_download.h"

#include <QUuid>

namespace bs {

namespace {
constexpr int maxRunningFiles = 3;
}

MultiFileDownload::MultiFileDownload(const QString& source, const QString& fileName, qint64 size) {
    MultiFileDownload::addFile(source, fileName, size);
}

void MultiFileDownload::addFile(const QString& source, const QString& fileName, qint64 size) {
    addFileDownload(new FileDownload(QUrl(source), fileName), size);
}

void MultiFileDownload::addFileDownload(FileDownload* download, qint64 size) {
    const std::size_t index = files_.size();
    download->setParent(this);
    download->id = QUuid::createUuid().toString();
    connect(download, &FileDownload::downloadProgress, this,
            [this, index](FileDownload*, double, double, int, qint64 total) { onFileProgress(index, total); });
    connect(download, &FileDownload::downloadComplete, this,
            [this, index] { onFileEnded(index, FileState::Finished); });
    // A book that lacks a file is of no use, however the file was lost.
    connect(download, &FileDownload::downloadFailed, this, &MultiFileDownload::OnDownloadFailed);
    connect(download, &FileDownload::downloadAborted, this, &MultiFileDownload::OnDownloadFailed);
    files_.push_back({download, size});
    expectedTotal_ += std::max<qint64>(size, 0);
}

QStringList MultiFileDownload::fileNames() const {
    QStringList names;
    for (const FileEntry& entry : files_)
        names.append(entry.download->file.fileName());
    return names;
}

bool MultiFileDownload::allIn(FileState state) const {
    return std::ranges::all_of(files_, [state](const FileEntry& entry) { return entry.state == state; });
}

bool MultiFileDownload::startTransfer() {
    if (files_.empty()) {
        fail();
        return false;
    }
    onBeforeStartFiles();
    startNext();
    return !hasEnded();
}

void MultiFileDownload::startNext() {
    while (!hasEnded() && runningCount() < maxRunningFiles && nextToStart_ < files_.size()) {
        const std::size_t index = nextToStart_++;
        running_.insert(index);
        files_[index].state = FileState::Running;
        files_[index].download->start();
    }
}

void MultiFileDownload::onFileProgress(std::size_t index, qint64 total) {
    FileEntry& entry = files_[index];
    if (entry.size <= 0 && total > 0) {
        entry.size = total;
        expectedTotal_ += total;
    }
    reportCombinedProgress();
}

void MultiFileDownload::reportCombinedProgress() {
    reportProgress(combinedProgress(), expectedTotal_, 0);
}

double MultiFileDownload::finishedFraction() const {
    return files_.empty() ? 0.0 : static_cast<double>(endedCount_) / static_cast<double>(files_.size());
}

void MultiFileDownload::dropFile(FileDownload* download) {
    const auto entry = std::ranges::find(files_, download, &FileEntry::download);
    download->file.remove();
    expectedTotal_ -= std::max<qint64>(std::exchange(entry->size, 0), 0);
    onFileEnded(static_cast<std::size_t>(entry - files_.begin()), FileState::Failed);
}

void MultiFileDownload::onFileEnded(std::size_t index, FileState outcome) {
    running_.remove(index);
    files_[index].state = outcome;
    ++endedCount_;
    finishedBytes_ += bytesDone(files_[index]);
    startNext();
    if (endedCount_ == files_.size() && !hasEnded())
        onAllFilesFinished();
}

void MultiFileDownload::OnDownloadFailed(FileDownload* download) {
    // The book fails with its file, and so do the others.
    for (FileEntry& entry : files_)
        entry.state = FileState::Failed;
    fail(download->errorMessage);
}

qint64 MultiFileDownload::bytesDone(const FileEntry& entry) const {
    const double fraction = entry.download->progress();
    if (entry.size <= 0 || fraction <= 0 || entry.download->totalSize() != entry.size)
        return 0;
    return static_cast<qint64>(static_cast<double>(entry.size) * fraction);
}

double MultiFileDownload::combinedProgress() const {
    double filesDone = static_cast<double>(endedCount_);
    qint64 bytes = finishedBytes_;
    for (const std::size_t index : running_) {
        filesDone += std::max(files_[index].download->progress(), 0.0);
        bytes += bytesDone(files_[index]);
    }
    if (progressByCount)
        return filesDone / static_cast<double>(files_.size());
    return expectedTotal_ > 0 ? static_cast<double>(bytes) / static_cast<double>(expectedTotal_) : 0.0;
}

void MultiFileDownload::discardOutput() {
    for (const FileEntry& entry : std::exchange(files_, {})) {
        entry.download->disconnect(this);
        entry.download->abort();
        if (!entry.download->file.fileName().isEmpty())
            entry.download->file.remove();
    }
    running_.clear();
    endedCount_ = 0;
    BookDownload::discardOutput();
}

} // namespace bs
