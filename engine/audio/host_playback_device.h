/// The sound output that forwards everything to functions of the host. There is one for the process.
#pragma once

#include "audio/playback_device.h"
#include "foundation/host_callback.h"

#include <ust/playback.h>

#include <memory>
#include <mutex>
#include <vector>

namespace ust {

class HostPlaybackDevice : public PlaybackDeviceInterface {
public:
    HostCallback<bool(void**)> onAllocateBuffer;
    HostCallback<bool(void*)> onFreeBuffer;
    HostCallback<bool(const ust_PCMInfo*)> onOpen;
    HostCallback<bool(void**, const void*, unsigned, unsigned)> onWrite;
    HostCallback<bool()> onIsOpen;
    HostCallback<bool()> onPause;
    HostCallback<bool()> onResume;
    HostCallback<void(void*, void*)> onStop;
    HostCallback<int()> onGetState;

    void setBuffers(unsigned count, unsigned size);
    /// Runs the completions of all stops so far.
    void stopped();

    unsigned getBufferCount() const override { return bufferCount_; }
    unsigned getBufferSize() const override { return bufferSize_; }
    bool allocateBuffer(BufferHandle& handle) override { return onAllocateBuffer(&handle); }
    bool freeBuffer(BufferHandle handle) override { return onFreeBuffer(handle); }
    bool open(const PCMInfo& format) override;
    bool isOpen() override { return onIsOpen(); }
    const PCMInfo& getPCMInfo() const override { return format_; }
    bool write(BufferHandle& handle, std::span<const std::byte> bytes, std::int64_t serial) override;
    void stop(Completion completion) override;
    bool pause() override { return onPause(); }
    bool resume() override { return onResume(); }
    int getStatus() override { return onGetState(); }

private:
    std::atomic<unsigned> bufferCount_ = defaultBufferCount;
    std::atomic<unsigned> bufferSize_ = defaultBufferSize;
    PCMInfo format_;
    std::mutex mutex_;
    std::vector<Completion> pendingCompletions_;
};

const std::shared_ptr<HostPlaybackDevice>& getSharedPlaybackDevice();

} // namespace ust
