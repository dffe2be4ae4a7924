#include "foundation/bufferedstream.h"

#include <algorithm>

namespace ust {

bool bufferedstream::open() {
    if (!source_ || !source_->ensureOpen())
        return false;
    buffer_.resize(capacity_);
    emptyAt(source_->tell());
    return true;
}

void bufferedstream::close() {
    if (source_ && source_->isOpen())
        source_->close();
    buffer_ = {};
    emptyAt(0);
}

bool bufferedstream::seek(std::int64_t offset, Whence whence) {
    if (buffer_.empty())
        return false;
    if (whence == Whence::Current)
        return seek(tell() + offset);
    if (whence == Whence::Start) {
        if (offset < 0)
            return false;
        if (offset >= bufferStart_ && offset < bufferStart_ + bufferLen_) {
            bufferPos_ = offset - bufferStart_;
            return true;
        }
    }
    const bool moved = source_->seek(offset, whence);
    emptyAt(source_->tell());
    return moved;
}

std::int64_t bufferedstream::read(void* buffer, std::int64_t length) {
    std::int64_t total = 0;
    while (total < length && (bufferPos_ < bufferLen_ || fill())) {
        const std::int64_t count = std::min(length - total, bufferLen_ - bufferPos_);
        std::copy_n(buffer_.data() + bufferPos_, count, static_cast<char*>(buffer) + total);
        bufferPos_ += count;
        total += count;
    }
    return total;
}

bool bufferedstream::fill() {
    if (buffer_.empty())
        return false;
    emptyAt(tell());
    bufferLen_ = source_->read(buffer_.data(), std::ssize(buffer_));
    return bufferLen_ > 0;
}

void bufferedstream::emptyAt(std::int64_t position) {
    bufferStart_ = position;
    bufferPos_ = bufferLen_ = 0;
}

} // namespace ust
