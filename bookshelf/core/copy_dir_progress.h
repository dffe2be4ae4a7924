/// Counts and reports the files of one folder copy. The copying thread drives it; any thread may abort it.
#pragma once

#include "core/files.h"

#include <QObject>

#include <atomic>

namespace qts {

class CopyDirProgress : public QObject, public IScanDirObserver {
    Q_OBJECT

public:
    bool onFile(const QString& path) override;
    bool onDirectory(const QString& path) override;

    void beginScan() { copying_ = false; }
    void beginCopy() { copying_ = true; }
    void finish() { emit copyComplete(); }
    bool isAborted() const { return aborted_; }
    /// The files counted while scanning.
    uint total() const { return total_; }

signals:
    /// Not sent for the last file.
    void fileCopied(uint index, uint total);
    /// The copy has ended, well or not.
    void copyComplete();

public slots:
    void abort() { aborted_ = true; }

private:
    std::atomic<bool> aborted_ = false;
    bool copying_ = false;
    uint index_ = 0;
    uint total_ = 0;
};

/// Counts the files, then copies them. False without a progress object.
bool copyDir(const QString& source, bool recursive, const QString& destination, CopyDirProgress* progress);

} // namespace qts
