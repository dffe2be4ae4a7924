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
    bool tooLarge = false;
    return readAll(limit, tooLarge);
}

std::optional<std::string> ustream::readAll(std::int64_t limit, bool& tooLarge) {
    bool faulty = false;
    std::optional<std::string> bytes = readUpToFault(limit, tooLarge, faulty);
    return faulty ? std::nullopt : bytes;
}

std::optional<std::string> ustream::readUpToFault(std::int64_t limit, bool& tooLarge, bool& faulty) {
    tooLarge = faulty = false;
    if (!isOpen())
        return std::nullopt;
    if (tell() != 0 && !seek(0)) {
        close();
        if (!open())
            return std::nullopt;
    }
    // A stream delivers no more than it says it holds, so one that says it holds more than the limit, or than the
    // budget has room for, is refused before a byte is read. It may deliver less, or, where it cannot tell its size,
    // more: the byte to spare meets the end, and with it a checksum.
    if (len() > limit) {
        ustLog(LogLevel::Error, "readAll", "The data is too large to be read into memory");
        tooLarge = true;
        return std::nullopt;
    }
    const std::int64_t firstGuess = std::max<std::int64_t>(len(), 0) + 1;
    MemoryBudget::reserve(firstGuess);
    std::string bytes(firstGuess, '\0');
    std::int64_t total = readFully(bytes.data(), std::ssize(bytes));
    while (total == std::ssize(bytes) && total <= limit) {
        const std::int64_t size = std::min(2 * total, limit + 1);
        // The string's growth takes the new size while the old is still held.
        MemoryBudget::reserve(size);
        bytes.resize(size);
        total += readFully(bytes.data() + total, std::ssize(bytes) - total);
    }
    if (total > limit) {
        ustLog(LogLevel::Error, "readAll", "The data is too large to be read into memory");
        tooLarge = true;
    }
    if (total > limit)
        return std::nullopt;
    faulty = failed();
    bytes.resize(total);
    return bytes;
}

std::optional<std::string> readWholeUpToFault(const StreamPtr& stream, bool& faulty) {
    faulty = false;
    if (!stream || !stream->ensureOpen())
        return std::nullopt;
    bool tooLarge = false;
    std::optional<std::string> bytes = stream->readUpToFault(ustream::largestWholeRead, tooLarge, faulty);
    // A book's file that cannot be read whole makes a book too large, not one that cannot be read.
    if (tooLarge && MemoryBudget::isCounting())
        throw TooLargeForMemory();
    return bytes;
}

std::optional<std::string> readWhole(const StreamPtr& stream) {
    bool faulty = false;
    std::optional<std::string> bytes = readWholeUpToFault(stream, faulty);
    return faulty ? std::nullopt : bytes;
}

} // namespace ust
