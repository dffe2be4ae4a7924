/// Counts down to the moment at which reading aloud stops. It belongs to the main thread.
#pragma once

#include "platform/main_thread.h"

#include <string>

namespace lq {

class SleepTimer {
public:
    explicit SleepTimer(std::function<void()> ranOut) : ranOut_(std::move(ranOut)) {}

    /// Replaces a countdown that is running.
    void sleepTimerOn(std::chrono::seconds duration);
    void cancel() { timer_.stop(); }
    bool isRunning() const { return timer_.isRunning(); }

    /// The title of the menu entry that cancels the timer, with the time left.
    std::string offTitle() const;

    void sleepTimerTick();

private:
    std::function<void()> ranOut_;
    std::chrono::seconds left_{};
    Timer timer_;
};

} // namespace lq
