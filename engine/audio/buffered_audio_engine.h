/// Plays a book's narration. Its own position is the one that the reader sees, and follows the device's reports of what
/// has been played; decoding runs ahead of it by as many buffers as the device has.
///
/// `play` and `stop` do their work on the calling thread and may wait for a slow book, so callbacks must not call them.
/// Everything else returns at once, from any thread.
#pragma once

#include "audio/read_ahead.h"

#include <chrono>

namespace ust {

class BufferedAudioEngine : public AudioEngine {
public:
    using Completion = PlaybackDeviceInterface::Completion;

    explicit BufferedAudioEngine(DocumentPtr document);
    ~BufferedAudioEngine() override;

    /// Hears, once for the book, that narration passes over sound that is missing, cut short or unreadable. It runs on
    /// the thread that reads ahead. Set it before the worker starts.
    std::function<void()> soundMissingCallback;

    /// Call it once, after `startThread` if there is to be a worker. Without one, the device's reports are handled on
    /// the thread that makes them.
    void setPlaybackInterface(std::shared_ptr<PlaybackDeviceInterface> device);

    /// True when something is sounding.
    bool play();
    /// Goes back a little, so that the next start picks up the thread. False, without the completion, when nothing was
    /// sounding.
    bool stop(Completion completion = {});
    /// The same on the worker.
    void startPlaying() override;
    void stopPlaying() override;
    bool isPlaying() const override { return playing_; }

    /// Silences the device, and starts again at the position once the requests have ceased for a moment.
    bool resyncIfPlaying() override;
    /// A move to another place takes the sound with it.
    bool setPosition(const DocumentPosition& position) override;
    /// Also ends the sound, without a report.
    void stopThread() override;

    /// While something is sounding, these tell where it began.
    double getAbsoluteTime() const override;
    double getClipTime() const override;

    /// Each returns whether the value changed. It applies to the buffers read from then on.
    bool setAudioSpeed(double speed) { return speed_.exchange(speed) != speed; }
    double getAudioSpeed() const { return speed_; }
    /// How far the position runs ahead of the sound. Below zero it trails by one buffer.
    bool setTimeSyncAdvance(double seconds) { return timeSyncAdvance_.exchange(seconds) != seconds; }
    double getTimeSyncAdvance() const { return timeSyncAdvance_; }

protected:
    void onThreadWake() override;

private:
    using Clock = std::chrono::steady_clock;
    class DeviceLink;

    struct SoundingTimes {
        double clip;
        double book;
    };

    // Playback control.
    void setIsPlaying(bool playing, std::unique_lock<std::mutex> flags);
    void requestStart();
    void requestStop();
    bool startSound();
    bool stopSound(Completion completion);
    void finishPlaying();
    void onDeviceFailed();
    void onSoundMissing();

    // The buffers. All but the first need `bufferLock_` held.
    void bufferComplete(std::int64_t serial);
    bool allocateDeviceBuffers();
    void freeDeviceBuffers();
    void fillBuffers();
    bool writeAudioBuffers(std::size_t first);
    DocumentPosition positionAhead() const;
    void followSound(const DocumentPosition& position);
    void noteSoundingTimes();
    void afterLastBuffer();
    void stopDevice(Completion completion = {});
    void restartOnceStopped();

    std::shared_ptr<PlaybackDeviceInterface> device_;
    std::shared_ptr<DeviceLink> link_;
    std::atomic<double> speed_ = 1;
    std::atomic<double> timeSyncAdvance_ = 0;

    // The order of locking is `bufferLock_`, `flagLock_`, `lock_`.
    std::mutex bufferLock_;
    ReadAhead readAhead_;
    std::vector<PlaybackDeviceInterface::BufferHandle> deviceBuffers_;
    /// What the device has still to play. The first is sounding.
    std::deque<Buffer> buffers_;
    std::int64_t lastSerial_ = 0;

    /// Guards the writing of these three.
    std::mutex flagLock_;
    std::atomic<bool> playing_ = false;
    /// The sound is about to be stopped, so reading and writing give up.
    std::atomic<bool> stopRequested_ = false;
    std::optional<Clock::time_point> resyncDeadline_;
    std::condition_variable resyncCancelled_;

    // Under `lock_`.
    /// The reader has moved since the sound began, and the sound must not drag the position back.
    bool movedByReader_ = false;
    std::optional<SoundingTimes> sounding_;
};

} // namespace ust
