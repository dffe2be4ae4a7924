#include "foundation/memorystream.h"

#include "foundation/text.h"

#include <algorithm>

namespace ust {

void memorystream::setData(std::string_view data) {
    data_ = data;
    position_ = 0;
}

void memorystream::adopt(std::string bytes) {
    owned_ = std::move(bytes);
    setData(owned_);
}

bool memorystream::open() {
    position_ = 0;
    return isOpen();
}

bool memorystream::seek(std::int64_t offset, Whence whence) {
    const std::int64_t target = whence == Whence::Start ? offset
                                : whence == Whence::End ? len() - offset
                                                        : position_ + offset;
    if (target < 0)
        return false;
    position_ = target <= len() ? target : std::max<std::int64_t>(len() - 1, 0);
    return position_ == target;
}

std::int64_t memorystream::read(void* buffer, std::int64_t length) {
    const std::int64_t count = length > 0 ? data_.copy(static_cast<char*>(buffer), length, position_) : 0;
    position_ += count;
    return count;
}

void stringstream::writeXmlEscaped(std::string_view text) {
    appendXmlEscaped(text_, text);
}

bool stringstream::open() {
    if (!isOpen())
        adopt({});
    return memorystream::open();
}

} // namespace ust
