#include "reader/sleep_timer.h"

#include "shell/localization.h"

namespace lq {

using namespace std::chrono_literals;

void SleepTimer::sleepTimerOn(std::chrono::seconds duration) {
    left_ = duration;
    timer_.repeat(1s, [this] { sleepTimerTick(); });
}

std::string SleepTimer::offTitle() const {
    const auto amount = left_ < 1min ? left_.count() : left_ / 1min;
    const std::string key = left_ < 1min ? "reader-sleep-offSecs" : "reader-sleep-offMins";
    return LocalizedString(key + (amount == 1 ? "_one" : "_other"), amount);
}

void SleepTimer::sleepTimerTick() {
    if (--left_ > 0s)
        return;
    cancel();
    ranOut_();
}

} // namespace lq
