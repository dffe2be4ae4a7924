#include "audio/host_playback_device.h"

#include <utility>

namespace ust {

void HostPlaybackDevice::setBuffers(unsigned count, unsigned size) {
    constexpr unsigned fewestBuffers = 2;
    constexpr unsigned mostBuffers = 1024;
    constexpr unsigned smallestBuffer = 255;
    constexpr unsigned largestBuffer = 64 << 20;
    if (count >= fewestBuffers && count <= mostBuffers)
        bufferCount_ = count;
    if (size >= smallestBuffer && size <= largestBuffer)
        bufferSize_ = size;
}

bool HostPlaybackDevice::open(const PCMInfo& format) {
    format_ = format;
    const ust_PCMInfo forHost{format.sampleRate, format.bitsPerSample, format.channels};
    return onOpen(&forHost);
}

bool HostPlaybackDevice::write(BufferHandle& handle, std::span<const std::byte> bytes, std::int64_t serial) {
    return onWrite(&handle, bytes.data(), static_cast<unsigned>(bytes.size()), static_cast<unsigned>(serial));
}

void HostPlaybackDevice::stop(Completion completion) {
    if (completion) {
        const std::lock_guard lock(mutex_);
        pendingCompletions_.push_back(std::move(completion));
    }
    onStop(nullptr, nullptr);
}

void HostPlaybackDevice::stopped() {
    std::unique_lock lock(mutex_);
    const auto completions = std::exchange(pendingCompletions_, {});
    lock.unlock();
    for (const Completion& completion : completions)
        completion();
}

const std::shared_ptr<HostPlaybackDevice>& getSharedPlaybackDevice() {
    static const auto device = std::make_shared<HostPlaybackDevice>();
    return device;
}

} // namespace ust
