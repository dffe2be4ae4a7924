#pragma once

#include "foundation/ustream.h"

#include <vector>

namespace ust {

/// Reads its source in blocks, so that many small reads do not each cross to the host.
class bufferedstream : public ustream {
public:
    explicit bufferedstream(StreamPtr source, std::size_t capacity = 1024)
        : source_(std::move(source)), capacity_(capacity) {}
    ~bufferedstream() override { bufferedstream::close(); }

    bool open() override;
    bool isOpen() override { return !buffer_.empty() && source_->isOpen(); }
    void close() override;
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override { return source_ ? source_->len() : 0; }
    std::int64_t tell() override { return bufferStart_ + bufferPos_; }
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return source_ && source_->failed(); }
    bool isRemote() const override { return source_ && source_->isRemote(); }

private:
    bool fill();
    void emptyAt(std::int64_t position);

    StreamPtr source_;
    std::size_t capacity_;
    std::vector<char> buffer_;
    std::int64_t bufferStart_ = 0;
    std::int64_t bufferPos_ = 0;
    std::int64_t bufferLen_ = 0;
};

} // namespace ust
