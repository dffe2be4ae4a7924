#include "foundation/ustream.h"

#include "foundation/log.h"
#include "foundation/memory_budget.h"

#include <algorithm>

namespace ust {

std::int64_t ustream::readFully(void* buffer, std::int64_t length) {
    std::int64_t total = 0;
    while (total < length) {
        const std::int64_t count = read(static_cast<char*>(buffer) + total, length - total);
        if (count <= 0)
            break;
        total += count;
    }
    return total;
}

std::optional<std::string> ustream::readAll(std::int64_t limit) {
    if (!isOpen())
        return std::nullopt;
    if (tell() != 0 && !seek(0)) {
        close();
        if (!open())
            return std::nullopt;
    }
    // The length is only a hint: an archive may lie about it. The byte to spare meets the end, and with it a checksum.
    constexpr std::int64_t largestFirstGuess = 16 << 20;
    std::string bytes(std::clamp<std::int64_t>(len(), 0, largestFirstGuess) + 1, '\0');
    std::int64_t total = readFully(bytes.data(), std::ssize(bytes));
    while (total == std::ssize(bytes) && total <= limit) {
        const std::int64_t size = std::min(2 * total, limit + 1);
        MemoryBudget::reserve(size - total);
        bytes.resize(size);
        total += readFully(bytes.data() + total, std::ssize(bytes) - total);
    }
    if (total > limit)
        ustLog(LogLevel::Error, "readAll", "The data is too large to be read into memory");
    if (total > limit || failed())
        return std::nullopt;
    bytes.resize(total);
    return bytes;
}

std::optional<std::string> readWhole(const StreamPtr& stream) {
    return stream && stream->ensureOpen() ? stream->readAll() : std::nullopt;
}

} // namespace ust
