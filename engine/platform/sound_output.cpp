#include "platform/sound_output.h"

#include "foundation/log.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace ust::platform {
namespace {

/// Short, because at the highest speeds the engine's buffers together last only a third of a second.
constexpr pa_usec_t targetLatency = 100 * PA_USEC_PER_MSEC;
constexpr pa_usec_t shortestPoll = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t longestPoll = 100 * PA_USEC_PER_MSEC;
constexpr pa_usec_t stallTime = 250 * PA_USEC_PER_MSEC;
constexpr pa_usec_t connectTimeout = 5 * PA_USEC_PER_SEC;
constexpr auto serverDefault = static_cast<std::uint32_t>(-1);

class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~MainloopLock() { pa_threaded_mainloop_unlock(loop_); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

/// Everything is written to the server at once, and the server's timing reports tell when each buffer has been heard.
/// The main loop's lock guards all members.
class PulseDevice final : public PlaybackDeviceInterface {
public:
    PulseDevice();
    ~PulseDevice() override;

    // The server keeps the bytes, so a handle stands for nothing.
    bool allocateBuffer(BufferHandle& handle) override {
        handle = this;
        return true;
    }
    bool freeBuffer(BufferHandle) override { return true; }

    bool open(const PCMInfo& format) override;
    bool isOpen() override;
    const PCMInfo& getPCMInfo() const override { return format_; }
    bool write(BufferHandle&, std::span<const std::byte> bytes, std::int64_t serial) override;
    void stop(Completion completion) override;

private:
    struct Pending {
        std::int64_t serial;
        /// The stream's length up to the end of this buffer.
        std::int64_t end;
        /// When its end is heard; known once the server has taken it.
        std::optional<pa_usec_t> due;
    };

    bool connect();
    bool openStream();
    template <class Condition>
    void awaitWhile(Condition condition);
    void closeStream();
    void disconnect();
    void logError(const char* tag, const char* what) const;

    bool send(std::span<const std::byte> bytes);
    void wakeAt(pa_usec_t time) { pa_context_rttime_restart(context_, timer_, time); }
    void onTimer();
    void onTiming(const pa_timing_info& timing);
    void pushOutRemainder(const pa_timing_info& timing, pa_usec_t now);
    void onStateChange();
    void fail();
    pa_usec_t timeOf(std::int64_t bytes) const { return pa_bytes_to_usec(std::max<std::int64_t>(bytes, 0), &spec_); }

    pa_threaded_mainloop* const loop_ = pa_threaded_mainloop_new();
    pa_mainloop_api* const api_ = pa_threaded_mainloop_get_api(loop_);
    pa_defer_event* completionEvent_;
    std::vector<Completion> completions_;

    pa_context* context_ = nullptr;
    pa_time_event* timer_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool ready_ = false;
    PCMInfo format_;
    pa_sample_spec spec_{};

    std::deque<Pending> pending_;
    std::int64_t written_ = 0;
    std::int64_t lastRead_ = 0;
    pa_usec_t lastProgress_ = 0;
};

PulseDevice& device(void* self) {
    return *static_cast<PulseDevice*>(self);
}

PulseDevice::PulseDevice() {
    const auto runCompletions = [](pa_mainloop_api* api, pa_defer_event* event, void* self) {
        api->defer_enable(event, false);
        for (const Completion& completion : std::exchange(device(self).completions_, {}))
            completion();
    };
    completionEvent_ = api_->defer_new(api_, runCompletions, this);
    pa_threaded_mainloop_set_name(loop_, "sound output");
    pa_threaded_mainloop_start(loop_);
}

PulseDevice::~PulseDevice() {
    pa_threaded_mainloop_stop(loop_);
    disconnect();
    pa_threaded_mainloop_free(loop_);
}

bool PulseDevice::open(const PCMInfo& format) {
    const MainloopLock lock(loop_);
    closeStream();
    format_ = format;
    spec_ = {PA_SAMPLE_S16NE, static_cast<std::uint32_t>(format.sampleRate),
             static_cast<std::uint8_t>(format.channels)};
    ready_ = connect() && openStream();
    if (!ready_) {
        logError("open", "Failed to start the sound output");
        disconnect();
    }
    return ready_;
}

bool PulseDevice::isOpen() {
    const MainloopLock lock(loop_);
    return ready_;
}

bool PulseDevice::connect() {
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return true;
    disconnect();
    context_ = pa_context_new(api_, "Lumenquill");
    if (!context_)
        return false;
    const auto onTimer = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) { device(self).onTimer(); };
    timer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, onTimer, this);
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { device(self).onStateChange(); }, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    awaitWhile([this] { return pa_context_get_state(context_) < PA_CONTEXT_READY; });
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseDevice::openStream() {
    if (!pa_sample_spec_valid(&spec_) || !(stream_ = pa_stream_new(context_, "Narration", &spec_, nullptr)))
        return false;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { device(self).onStateChange(); }, this);
    // With no pre-buffering at all, the server would skip what comes late and not wait for it.
    const pa_buffer_attr buffering{.maxlength = serverDefault,
                                   .tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatency, &spec_)),
                                   .prebuf = static_cast<std::uint32_t>(pa_frame_size(&spec_)),
                                   .minreq = serverDefault,
                                   .fragsize = serverDefault};
    if (pa_stream_connect_playback(stream_, nullptr, &buffering, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return false;
    awaitWhile([this] { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_CREATING; });
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

template <class Condition>
void PulseDevice::awaitWhile(Condition condition) {
    const pa_usec_t deadline = pa_rtclock_now() + connectTimeout;
    while (condition() && pa_rtclock_now() < deadline) {
        wakeAt(deadline);
        pa_threaded_mainloop_wait(loop_);
    }
}

bool PulseDevice::write(BufferHandle&, std::span<const std::byte> bytes, std::int64_t serial) {
    if (bytes.size() > getBufferSize()) {
        ustLog(LogLevel::Error, "write", "Audio buffer too big.");
        bytes = bytes.first(getBufferSize());
    }
    const MainloopLock lock(loop_);
    if (!ready_ || !send(bytes)) {
        logError("write", "Failed to write to the sound output");
        return false;
    }
    if (pending_.empty()) {
        lastProgress_ = pa_rtclock_now();
        wakeAt(lastProgress_);
    }
    pending_.push_back({serial, written_});
    return true;
}

bool PulseDevice::send(std::span<const std::byte> bytes) {
    written_ += std::ssize(bytes);
    return bytes.empty() || pa_stream_write(stream_, bytes.data(), bytes.size(), nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

void PulseDevice::stop(Completion completion) {
    const MainloopLock lock(loop_);
    closeStream();
    // Another thread may be waiting in `open`.
    pa_threaded_mainloop_signal(loop_, false);
    if (completion) {
        completions_.push_back(std::move(completion));
        api_->defer_enable(completionEvent_, true);
    }
}

void PulseDevice::onTimer() {
    pa_threaded_mainloop_signal(loop_, false);
    for (; !pending_.empty() && pending_.front().due; pending_.pop_front()) {
        if (*pending_.front().due > pa_rtclock_now())
            return wakeAt(*pending_.front().due);
        if (bufferDone)
            bufferDone(pending_.front().serial);
    }
    if (pending_.empty())
        return;

    const auto onReply = [](pa_stream* stream, int success, void* self) {
        if (stream != device(self).stream_)
            return;
        const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
        timing ? device(self).onTiming(*timing) : device(self).fail();
    };
    pa_operation* request = pa_stream_update_timing_info(stream_, onReply, this);
    request ? pa_operation_unref(request) : fail();
}

void PulseDevice::onTiming(const pa_timing_info& timing) {
    if (pending_.empty())
        return;
    const pa_usec_t now = pa_rtclock_now();
    for (Pending& buffer : pending_) {
        if (!buffer.due && buffer.end <= timing.read_index)
            buffer.due = now + timing.sink_usec - std::min(timing.sink_usec, timeOf(timing.read_index - buffer.end));
    }
    pushOutRemainder(timing, now);

    const Pending& next = pending_.front();
    const pa_usec_t expected = timeOf(next.end - timing.read_index) + timing.sink_usec;
    wakeAt(next.due.value_or(now + std::clamp(expected, shortestPoll, longestPoll)));
}

/// PipeWire takes sound only in whole periods, and leaves the end of the last buffer until something follows it.
void PulseDevice::pushOutRemainder(const pa_timing_info& timing, pa_usec_t now) {
    if (std::exchange(lastRead_, timing.read_index) != timing.read_index) {
        lastProgress_ = now;
    } else if (now - lastProgress_ > stallTime && timeOf(written_ - timing.read_index) < targetLatency) {
        send(std::vector<std::byte>(pa_usec_to_bytes(targetLatency, &spec_)));
        lastProgress_ = now;
    }
}

void PulseDevice::onStateChange() {
    pa_threaded_mainloop_signal(loop_, false);
    if (ready_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        fail();
}

void PulseDevice::fail() {
    logError("play", "The sound output was lost");
    closeStream();
    if (failed)
        failed();
}

void PulseDevice::closeStream() {
    ready_ = false;
    pending_.clear();
    written_ = lastRead_ = 0;
    if (pa_stream* stream = std::exchange(stream_, nullptr)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
}

void PulseDevice::disconnect() {
    closeStream();
    if (pa_context* context = std::exchange(context_, nullptr)) {
        api_->time_free(timer_);
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
}

void PulseDevice::logError(const char* tag, const char* what) const {
    const int error = context_ ? pa_context_errno(context_) : PA_ERR_BADSTATE;
    ustLog(LogLevel::Error, tag, "%s: %s", what, pa_strerror(error == PA_OK ? PA_ERR_TIMEOUT : error));
}

} // namespace

std::shared_ptr<PlaybackDeviceInterface> makeSoundOutput() {
    return std::make_shared<PulseDevice>();
}

} // namespace ust::platform
