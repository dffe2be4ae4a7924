#include "foundation/serializer.h"

#include "foundation/log.h"

#include <algorithm>
#include <utility>

namespace ust::serializer {

bool Writer::write(std::string_view bytes) {
    const bool written = bytes.empty() || writeBytes(bytes);
    failed_ = failed_ || !written;
    return written;
}

bool Writer::writeString(std::string_view text) {
    return (raw || writeUInt32(text.size())) && write(text);
}

bool Writer::writeInteger(std::uint64_t value, std::size_t size) {
    char bytes[sizeof value];
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(value >> 8 * i);
    return write({bytes, size});
}

bool Writer::writeStream(ustream& source, std::size_t bufferSize) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::int64_t count = 0;
    do
        count = source.read(buffer.get(), bufferSize);
    while (count > 0 && write(std::string_view(buffer.get(), count)));
    return flush() && !source.failed();
}

bool Writer::flush() {
    const bool flushed = flushBytes();
    return !std::exchange(failed_, false) && flushed;
}

bool FileWriter::open() {
    file_.reset(std::fopen(path_.c_str(), "wbe"));
    return file_ != nullptr;
}

bool FileWriter::writeBytes(std::string_view bytes) {
    return file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
}

bool MemoryWriter::writeBytes(std::string_view bytes) {
    if (bytes.size() > capacity_ - bytes_.size()) {
        ustLog(LogLevel::Error, "", "No room, dropping write of len %zu", bytes.size());
        return false;
    }
    bytes_ += bytes;
    return true;
}

bool StdoutWriter::writeBytes(std::string_view bytes) {
    if (raw || bytes.find('\0') == std::string_view::npos)
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::ranges::all_of(bytes, [](unsigned char byte) { return std::printf("%02x", byte) > 0; });
}

std::string Reader::readString() {
    // The length comes from the file, so room is made only as the data turns up.
    constexpr std::size_t step = 64 << 10;
    std::string text;
    for (std::size_t missing = readUInt32(); missing > 0;) {
        const std::size_t count = std::min(missing, step);
        text.resize(text.size() + count);
        if (!readExactly(text.data() + text.size() - count, count))
            return {};
        missing -= count;
    }
    return text;
}

bool Reader::readExactly(void* buffer, std::int64_t length) {
    exhausted_ = exhausted_ || readBytes(buffer, length) != length;
    return !exhausted_;
}

std::uint64_t Reader::readInteger(std::size_t size) {
    unsigned char bytes[sizeof(std::uint64_t)];
    std::uint64_t value = 0;
    if (readExactly(bytes, size)) {
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{bytes[i]} << 8 * i;
    }
    return value;
}

} // namespace ust::serializer
