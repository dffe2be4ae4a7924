/// Zip archives over any stream, read through libzip. The entries of one archive may be read by different threads.
#pragma once

#include "foundation/load_error.h"
#include "foundation/ustream.h"

#include <vector>

struct zip_file;

namespace ust {

/// The open archive, shared by a ZipArchive and the entries it handed out.
class ZipDirectory;

/// A stream only so that it can have a handle: it has no bytes of its own.
class ZipArchive : public ustream {
public:
    explicit ZipArchive(StreamPtr source) : source_(std::move(source)) {}

    bool open() override;
    bool isOpen() override { return directory_ != nullptr; }
    /// After `open`, whether it failed though the source begins as every zip archive does: its table of entries,
    /// which stands at its end, is gone or broken, as when a download broke off. Such a file is damaged, and not of
    /// another kind.
    bool isDamaged();
    void close() override { directory_.reset(); }
    bool seek(std::int64_t, Whence = Whence::Start) override { return false; }
    std::int64_t len() override { return 0; }
    std::int64_t tell() override { return 0; }
    std::int64_t read(void*, std::int64_t) override { return 0; }

    /// The entry's stream, not yet opened. Whether the entry exists shows when it is opened.
    StreamPtr openEntry(std::string_view name) const;
    /// The entry of that place in `fileNames`, by its name as the archive stores it.
    StreamPtr openEntryAt(std::size_t index) const;

    /// The entries' names in archive order; none while the archive is closed.
    const std::vector<std::string>& fileNames() const;
    /// The same, opening the archive first.
    const std::vector<std::string>& getFileList();

private:
    StreamPtr source_;
    std::shared_ptr<ZipDirectory> directory_;
};

/// One entry, read forward only. It holds no more than the archive says it does, and one that is enciphered, or packed
/// by any method but storing and deflate, does not open.
class zipStream : public ustream {
public:
    zipStream(std::shared_ptr<ZipDirectory> directory, std::string name)
        : directory_(std::move(directory)), name_(std::move(name)) {}
    ~zipStream() override { zipStream::close(); }

    bool open() override;
    bool isOpen() override { return file_ != nullptr; }
    void close() override;
    bool seek(std::int64_t, Whence = Whence::Start) override { return false; }
    std::int64_t len() override { return size_; }
    std::int64_t tell() override { return position_; }
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return failed_; }
    bool isRemote() const override;
    bool seeksCheaply() const override { return isStored_ && !isRemote(); }

    /// Works only for an entry that is stored without compression, as audio mostly is.
    bool jumpTo(std::int64_t position);

private:
    /// Ends the entry's bytes here, with the code of the load's fault when the fault is of the entry alone.
    void fail(const char* what, LoadError error = LoadError::None);

    std::shared_ptr<ZipDirectory> directory_;
    std::string name_;
    zip_file* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    bool isStored_ = false;
    bool failed_ = false;
};

} // namespace ust
