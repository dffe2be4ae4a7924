// The buffers on their way to the device, and the position that follows them. Starting and stopping are in
// buffered_audio_control.cpp.
#include "audio/buffered_audio_engine.h"

#include "foundation/log.h"

#include <algorithm>

namespace ust {

bool BufferedAudioEngine::allocateDeviceBuffers() {
    freeDeviceBuffers();
    while (deviceBuffers_.size() < device_->getBufferCount()) {
        PlaybackDeviceInterface::BufferHandle handle = nullptr;
        if (!device_->allocateBuffer(handle)) {
            ustLog(LogLevel::Error, "play", "Failed to allocate buffer!");
            return false;
        }
        deviceBuffers_.push_back(handle);
    }
    return true;
}

void BufferedAudioEngine::freeDeviceBuffers() {
    for (const auto handle : deviceBuffers_)
        device_->freeBuffer(handle);
    deviceBuffers_.clear();
}

/// However many clips in a row have no sound, only the end of the book or a stop ends the search for the next sound.
void BufferedAudioEngine::fillBuffers() {
    while (buffers_.size() < deviceBuffers_.size() && !stopRequested_) {
        auto buffer = readAhead_.readBuffer(device_->getBufferSize(), speed_);
        if (buffer) {
            buffer->serial = ++lastSerial_;
            buffers_.push_back(std::move(*buffer));
        } else if (readAhead_.interruption()) {
            return;
        }
    }
}

bool BufferedAudioEngine::writeAudioBuffers(std::size_t first) {
    return std::all_of(buffers_.begin() + first, buffers_.end(), [this](const Buffer& buffer) {
        // Serials follow on from each other, so they go round the device's buffers like a ring.
        auto& handle = deviceBuffers_[buffer.serial % deviceBuffers_.size()];
        return device_->write(handle, std::as_bytes(std::span(buffer.samples)), buffer.serial);
    });
}

void BufferedAudioEngine::bufferComplete(std::int64_t serial) {
    const std::lock_guard lock(bufferLock_);
    const auto finished = std::ranges::find(buffers_, serial, &Buffer::serial);
    if (finished == buffers_.end() || stopRequested_)
        return;
    const DocumentPosition finishedPosition = finished->position;
    buffers_.erase(buffers_.begin(), finished + 1);
    noteSoundingTimes();
    followSound(timeSyncAdvance_ < 0 ? finishedPosition : positionAhead());

    const std::size_t alreadyWritten = buffers_.size();
    fillBuffers();
    if (buffers_.empty())
        afterLastBuffer();
    else if (!writeAudioBuffers(alreadyWritten))
        finishPlaying();
}

DocumentPosition BufferedAudioEngine::positionAhead() const {
    double remaining = timeSyncAdvance_;
    for (const Buffer& buffer : buffers_) {
        if (buffer.duration >= remaining || &buffer == &buffers_.back())
            return buffer.position;
        remaining -= buffer.duration;
    }
    return {};
}

void BufferedAudioEngine::afterLastBuffer() {
    using enum Interruption::Reason;
    const std::optional<Interruption>& interruption = readAhead_.interruption();
    if (!interruption)
        return finishPlaying();

    DocumentPosition position = interruption->position;
    if (interruption->reason == WaitForReader) {
        if (Audio* next = document()->findAfter<Audio>(*position.item))
            position = DocumentPosition::at(document(), next);
    }
    followSound(position);
    if (interruption->reason == Finished)
        noteEnd();
    if (interruption->reason == NewFormat)
        restartOnceStopped();
    else
        finishPlaying();
}

void BufferedAudioEngine::followSound(const DocumentPosition& position) {
    std::unique_lock lock(lock_);
    if (!position || movedByReader_)
        return;
    const DocumentPosition previous = exchangePosition(position);
    lock.unlock();
    announceMove(previous);
}

void BufferedAudioEngine::noteSoundingTimes() {
    const std::lock_guard lock(lock_);
    if (buffers_.empty() || movedByReader_)
        sounding_.reset();
    else
        sounding_ = {buffers_.front().clipTimeStart, buffers_.front().audioTimeStart};
}

void BufferedAudioEngine::stopDevice(Completion completion) {
    if (device_)
        device_->stop(std::move(completion));
    buffers_.clear();
    noteSoundingTimes();
}

double BufferedAudioEngine::getAbsoluteTime() const {
    const std::lock_guard lock(lock_);
    return sounding_ ? sounding_->book : getPosition().audioTime();
}

double BufferedAudioEngine::getClipTime() const {
    const std::lock_guard lock(lock_);
    const Audio* clip = getPosition().audio();
    return sounding_ ? sounding_->clip : clip ? clip->clipBegin : 0;
}

} // namespace ust
