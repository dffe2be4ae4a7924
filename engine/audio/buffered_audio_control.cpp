// Starting, stopping and restarting. The buffers are in buffered_audio_engine.cpp.
#include "audio/buffered_audio_engine.h"

#include "foundation/host_io.h"

#include <utility>

namespace ust {
namespace {

/// Long enough for a held key's next step to arrive, so that a burst of steps restarts the sound once.
constexpr std::chrono::milliseconds resyncDelay(250);

} // namespace

/// Carries the device's reports to the engine for as long as that lives, which may be less long than the device.
class BufferedAudioEngine::DeviceLink {
public:
    explicit DeviceLink(BufferedAudioEngine& engine) : engine_(&engine), threaded_(engine.isThreadRunning()) {}

    void deliver(std::function<void()> task) {
        const std::lock_guard lock(mutex_);
        if (engine_ && threaded_)
            engine_->post(std::move(task));
        else if (engine_)
            task();
    }

    void cut() {
        const std::lock_guard lock(mutex_);
        engine_ = nullptr;
    }

private:
    std::recursive_mutex mutex_;
    BufferedAudioEngine* engine_;
    const bool threaded_;
};

BufferedAudioEngine::BufferedAudioEngine(DocumentPtr document)
    : AudioEngine(std::move(document)), readAhead_(*this, [this] { onSoundMissing(); }) {}

BufferedAudioEngine::~BufferedAudioEngine() {
    if (!device_)
        return;
    link_->cut();
    if (!buffers_.empty())
        stopDevice();
    freeDeviceBuffers();
}

void BufferedAudioEngine::setPlaybackInterface(std::shared_ptr<PlaybackDeviceInterface> device) {
    const std::lock_guard lock(bufferLock_);
    device_ = std::move(device);
    link_ = std::make_shared<DeviceLink>(*this);
    device_->bufferDone = [this, link = link_](std::int64_t serial) {
        link->deliver([this, serial] { bufferComplete(serial); });
    };
    device_->failed = [this, link = link_] { link->deliver([this] { onDeviceFailed(); }); };
}

bool BufferedAudioEngine::play() {
    requestStart();
    return startSound();
}

bool BufferedAudioEngine::stop(Completion completion) {
    requestStop();
    return stopSound(std::move(completion));
}

void BufferedAudioEngine::startPlaying() {
    requestStart();
    if (!post([this] { startSound(); }))
        startSound();
}

void BufferedAudioEngine::stopPlaying() {
    requestStop();
    if (!post([this] { stopSound({}); }))
        stopSound({});
}

void BufferedAudioEngine::requestStart() {
    setIsPlaying(true, std::unique_lock(flagLock_));
}

void BufferedAudioEngine::requestStop() {
    std::unique_lock flags(flagLock_);
    stopRequested_ = true;
    resyncDeadline_.reset();
    resyncCancelled_.notify_one();
    setIsPlaying(false, std::move(flags));
}

/// Notices are queued under the lock, so that the host hears them in the order of the changes.
void BufferedAudioEngine::setIsPlaying(bool playing, std::unique_lock<std::mutex> flags) {
    if (playing_.exchange(playing) == playing || post([this, playing] { notifyPlayingState(playing); }))
        return;
    flags.unlock();
    notifyPlayingState(playing);
}

void BufferedAudioEngine::onSoundMissing() {
    document()->soundMissing = true;
    if (!document()->soundMissingTold.exchange(true) && soundMissingCallback)
        soundMissingCallback();
}

/// The sound has ended by itself. That counts for nothing if the reader has meanwhile asked for something else.
void BufferedAudioEngine::finishPlaying() {
    stopDevice();
    std::unique_lock flags(flagLock_);
    if (!stopRequested_)
        setIsPlaying(false, std::move(flags));
}

bool BufferedAudioEngine::startSound() {
    const std::lock_guard lock(bufferLock_);
    {
        const std::lock_guard flags(flagLock_);
        if (!playing_ || resyncDeadline_)
            return false;
        stopRequested_ = false;
    }
    if (!buffers_.empty())
        stopDevice();
    if (!device_ || !allocateDeviceBuffers()) {
        finishPlaying();
        return false;
    }

    std::unique_lock positionLock(lock_);
    movedByReader_ = false;
    const DocumentPosition start = getPosition();
    positionLock.unlock();
    readAhead_.startAt(start);
    fillBuffers();

    if (stopRequested_)
        buffers_.clear();
    else if (buffers_.empty())
        afterLastBuffer();
    else if (!device_->open(buffers_.front().pcmInfo) || !writeAudioBuffers(0))
        finishPlaying();
    noteSoundingTimes();
    return !buffers_.empty();
}

bool BufferedAudioEngine::stopSound(Completion completion) {
    const std::lock_guard lock(bufferLock_);
    if (buffers_.empty())
        return false;
    DocumentPosition position = buffers_.front().position;
    stopDevice(std::move(completion));
    position.offset = std::max(position.offset - rewindSeconds, 0.0);
    followSound(position);
    return true;
}

void BufferedAudioEngine::onDeviceFailed() {
    const std::lock_guard lock(bufferLock_);
    if (!buffers_.empty() && !device_->isOpen())
        finishPlaying();
}

void BufferedAudioEngine::restartOnceStopped() {
    stopDevice([this, link = link_] { link->deliver([this] { startSound(); }); });
}

bool BufferedAudioEngine::resyncIfPlaying() {
    std::unique_lock flags(flagLock_);
    if (!playing_)
        return true;
    stopRequested_ = true;
    if (isThreadRunning()) {
        resyncDeadline_ = Clock::now() + resyncDelay;
        wake();
        flags.unlock();
        // The worker may be waiting for sound from a server, which would hold the restart up.
        abandonHttpReads();
        return true;
    }
    flags.unlock();
    abandonHttpReads();
    const std::lock_guard lock(bufferLock_);
    if (!buffers_.empty())
        restartOnceStopped();
    return true;
}

void BufferedAudioEngine::onThreadWake() {
    std::unique_lock flags(flagLock_);
    if (!resyncDeadline_)
        return;
    flags.unlock();
    {
        const std::lock_guard lock(bufferLock_);
        stopDevice();
    }

    flags.lock();
    while (resyncDeadline_ && Clock::now() < *resyncDeadline_)
        resyncCancelled_.wait_until(flags, Clock::time_point(*resyncDeadline_));
    const bool cancelled = !std::exchange(resyncDeadline_, std::nullopt);
    flags.unlock();
    if (!cancelled)
        startSound();
}

bool BufferedAudioEngine::setPosition(const DocumentPosition& position) {
    const DocumentPosition inClip = clipPositionFor(position);
    if (!inClip)
        return false;
    std::unique_lock lock(lock_);
    const DocumentPosition previous = exchangePosition(inClip);
    const bool moved = previous != inClip;
    if (moved) {
        movedByReader_ = true;
        sounding_.reset();
    }
    lock.unlock();
    if (moved)
        resyncIfPlaying();
    announceMove(previous);
    return true;
}

void BufferedAudioEngine::stopThread() {
    {
        const std::lock_guard flags(flagLock_);
        playing_ = false;
    }
    requestStop();
    AudioEngine::stopThread();
    // No lock: the worker has ended, or it is the caller and may hold the lock already.
    if (device_)
        device_->stop({});
}

} // namespace ust
