/// The byte stream through which the engine reads everything. A stream starts closed, reports failure by its results,
/// and is used by one thread at a time.
#pragma once

#include <lq/largest_whole_read.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ust {

/// How an offset from the End is meant differs by stream: a file adds it, the others count back.
enum class Whence { Start = 0, Current = 1, End = 2 };

class ustream {
public:
    /// What readAll accepts by default, as much as the application reads whole. A small archive can inflate to any
    /// size.
    static constexpr std::int64_t largestWholeRead = lq::largestWholeRead;

    ustream() = default;
    ustream(const ustream&) = delete;
    ustream& operator=(const ustream&) = delete;
    virtual ~ustream() = default;

    virtual bool open() = 0;
    virtual bool isOpen() = 0;
    virtual void close() = 0;
    virtual bool seek(std::int64_t offset, Whence whence = Whence::Start) = 0;
    virtual std::int64_t len() = 0;
    virtual std::int64_t tell() = 0;
    /// The number of bytes read; 0 at the end and after an error.
    virtual std::int64_t read(void* buffer, std::int64_t length) = 0;

    /// Whether a read since the stream was opened fell short because of an error.
    virtual bool failed() const { return false; }
    /// Whether reading goes over the network, so that nothing should be read that is not needed.
    virtual bool isRemote() const { return false; }
    /// False when reaching a far position costs a request, or reading everything before it.
    virtual bool seeksCheaply() const { return !isRemote(); }

    bool ensureOpen() { return isOpen() || open(); }

    /// Reads until the buffer is full or the stream ends.
    std::int64_t readFully(void* buffer, std::int64_t length);

    /// Little-endian unless `swapBytes`. The value is untouched when the stream ends first.
    bool readUInt8(std::uint8_t& value) { return readInteger(value, false); }
    bool readUInt16(std::uint16_t& value, bool swapBytes) { return readInteger(value, swapBytes); }
    bool readUInt32(std::uint32_t& value, bool swapBytes) { return readInteger(value, swapBytes); }
    bool readUInt64(std::uint64_t& value, bool swapBytes) { return readInteger(value, swapBytes); }

    /// Everything from the start. Nothing when the stream is closed, fails, or holds more than `limit`.
    std::optional<std::string> readAll(std::int64_t limit = largestWholeRead);
    /// The same, telling whether it was nothing because the stream holds more than `limit`.
    std::optional<std::string> readAll(std::int64_t limit, bool& tooLarge);
    /// Everything from the start up to the end, or up to a fault, which `faulty` then tells: a part whose compressed
    /// data is damaged still holds what came before the damage. Nothing when the stream is closed or holds more than
    /// `limit`.
    std::optional<std::string> readUpToFault(std::int64_t limit, bool& tooLarge, bool& faulty);

private:
    template <class Integer>
    bool readInteger(Integer& value, bool swapBytes) {
        unsigned char bytes[sizeof value];
        if (readFully(bytes, sizeof bytes) != sizeof bytes)
            return false;
        value = 0;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            value |= Integer{bytes[swapBytes ? sizeof bytes - 1 - i : i]} << 8 * i;
        return true;
    }
};

using StreamPtr = std::shared_ptr<ustream>;

/// Opens the stream if need be and reads all of it. Nothing when there is no stream or that fails. Within a memory
/// budget, a stream past the whole-read limit throws TooLargeForMemory.
std::optional<std::string> readWhole(const StreamPtr& stream);
/// The same, keeping what came before a fault, which `faulty` then tells.
std::optional<std::string> readWholeUpToFault(const StreamPtr& stream, bool& faulty);

} // namespace ust
