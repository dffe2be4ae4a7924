#include "reader/host_stream.h"

#include <algorithm>
#include <utility>

namespace lq {

std::int64_t Stream::seekTarget(std::int64_t offset, SeekOrigin origin) const {
    switch (origin) {
    case SeekOrigin::Start:
        return offset;
    case SeekOrigin::Current:
        return tell() + offset;
    case SeekOrigin::End:
        return size() - offset;
    }
    return tell();
}

bool NSDataReadStream::seek(std::int64_t offset, SeekOrigin origin) {
    const std::int64_t target = seekTarget(offset, origin);
    position_ = target < 0 || target > size() ? size() : target;
    return true;
}

std::int64_t NSDataReadStream::read(std::span<char> buffer) {
    if (position_ >= size())
        return 0;
    const auto count = static_cast<std::int64_t>(data_->copy(buffer.data(), buffer.size(), position_));
    position_ += count;
    return count;
}

bool NSStringWriteStream::write(std::string_view bytes) {
    if (buffer_)
        buffer_->append(bytes);
    return isOpen();
}

std::string NSStringWriteStream::take() {
    return std::exchange(buffer_, std::nullopt).value_or("");
}

} // namespace lq
