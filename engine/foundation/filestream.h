#pragma once

#include "foundation/ustream.h"

#include <cstdio>

namespace lq {
class BookFile;
}

namespace ust {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Tells the log, and so the load's errors, why a reader's file was not opened: what it is, or what the system said.
/// Leaves `errno` telling it too.
void logUnopened(const std::string& path, const lq::BookFile& file);

/// A reader's regular file, opened through the one opener of the reader's files and read from what was opened, no
/// further than its size then. Constructing it opens nothing.
class filestream : public ustream {
public:
    explicit filestream(std::string path = {}) : path_(std::move(path)) {}

    void setPath(std::string path) { path_ = std::move(path); }
    const std::string& getPath() const { return path_; }

    /// False when the file is already open.
    bool open() override;
    bool isOpen() override { return file_ != nullptr; }
    void close() override { file_.reset(); }
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override { return file_ ? fileSize_ : 0; }
    std::int64_t tell() override { return file_ ? position_ : -1; }
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return file_ && std::ferror(file_.get()); }

private:
    std::string path_;
    FilePtr file_;
    std::int64_t fileSize_ = 0;
    std::int64_t position_ = 0;
};

} // namespace ust
