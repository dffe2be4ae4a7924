/// A sound output with a small pool of buffers. One engine drives it at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace ust {

struct PCMInfo {
    std::uint64_t sampleRate = 0;
    std::int16_t bitsPerSample = 0;
    std::int16_t channels = 0;

    bool operator==(const PCMInfo&) const = default;
};

class PlaybackDeviceInterface {
public:
    using BufferHandle = void*;
    using Completion = std::function<void()>;

    static constexpr unsigned defaultBufferCount = 16;
    static constexpr unsigned defaultBufferSize = 16384;

    virtual ~PlaybackDeviceInterface() = default;

    /// Set these two while the device is closed. They come from the device's own thread, never from inside one of its
    /// operations, and not after `stop` has returned.
    /// Gets the serial of each buffer once, in order, when it has been played.
    std::function<void(std::int64_t serial)> bufferDone;
    /// The output was lost, and the device is closed.
    std::function<void()> failed;

    virtual unsigned getBufferCount() const { return defaultBufferCount; }
    /// In bytes.
    virtual unsigned getBufferSize() const { return defaultBufferSize; }
    virtual bool allocateBuffer(BufferHandle& handle) = 0;
    virtual bool freeBuffer(BufferHandle handle) = 0;

    virtual bool open(const PCMInfo& format) = 0;
    virtual bool isOpen() = 0;
    /// The format of the last `open`.
    virtual const PCMInfo& getPCMInfo() const = 0;
    /// Copies the bytes, which may be none.
    virtual bool write(BufferHandle& handle, std::span<const std::byte> bytes, std::int64_t serial) = 0;
    /// Ends the sound at once and closes. The completion, if there is one, runs later.
    virtual void stop(Completion completion) = 0;

    /// For a device that can do so.
    virtual bool pause() { return false; }
    virtual bool resume() { return false; }
    virtual int getStatus() { return 0; }
};

} // namespace ust
