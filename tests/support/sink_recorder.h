/// Hears what is played on the test desktop's sink, from its construction on. For `*_desktop_test.cpp`.
#pragma once

#include "support/sound.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace test {

class SinkRecorder {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int sampleRate = 22050;

    /// Returns once the recording runs.
    SinkRecorder();
    ~SinkRecorder();

    /// One channel: everything that has been played up to this call.
    Samples samples() const;
    std::vector<HeardTone> tones() const { return tonesIn(samples(), sampleRate); }

    /// Where a moment lies in the recording.
    double secondsAt(Clock::time_point moment) const;

private:
    void record(int pipe);
    void awaitSeconds(double seconds) const;

    pid_t process_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    Samples samples_;
    Clock::time_point start_ = Clock::time_point::max();
};

} // namespace test
