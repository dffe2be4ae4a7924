#include "reader/sleep_timer.h"

#include "shell/localization.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace lq {

using namespace std::chrono_literals;

namespace {

/// LQ_SLEEP_TIMER_SECONDS stands in for the time of every timer chosen, so that its end can be tried without waiting
/// a quarter of an hour.
std::optional<std::chrono::seconds> timeOfEnvironment() {
    const char* const text = std::getenv("LQ_SLEEP_TIMER_SECONDS");
    const std::string_view digits = text ? text : "";
    int seconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (error != std::errc() || end != digits.data() + digits.size() || seconds <= 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

} // namespace

void SleepTimer::sleepTimerOn(std::chrono::seconds duration) {
    static const std::optional<std::chrono::seconds> chosenInTheEnvironment = timeOfEnvironment();
    left_ = chosenInTheEnvironment.value_or(duration);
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
