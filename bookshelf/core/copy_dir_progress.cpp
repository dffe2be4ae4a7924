#include "core/copy_dir_progress.h"

namespace qts {

bool CopyDirProgress::onFile(const QString&) {
    if (aborted_)
        return false;
    if (!copying_) {
        ++total_;
        return true;
    }
    // This is the moment before a copy, so it is the previous file that has been copied.
    if (index_ > 0)
        emit fileCopied(index_, total_);
    ++index_;
    return true;
}

bool CopyDirProgress::onDirectory(const QString&) {
    return !aborted_;
}

bool copyDir(const QString& source, bool recursive, const QString& destination, CopyDirProgress* progress) {
    if (!progress)
        return false;
    progress->beginScan();
    scanDir(source, recursive, progress);
    progress->beginCopy();
    const bool copied = copyDir(source, recursive, destination, static_cast<IScanDirObserver*>(progress));
    progress->finish();
    return copied;
}

} // namespace qts
