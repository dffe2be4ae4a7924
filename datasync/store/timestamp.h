/// Times as the store files and the service write them: "2024-03-05T17:04:09Z".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace datasync {

using Time = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr Time unsetTime = Time::min();

Time now();

/// Whole seconds from `time` until now; negative for a time to come.
std::int64_t secondsSince(Time time);

/// Empty for an unset time.
std::string formatTimestamp(Time time);

/// Also reads the service's form "2024-03-05 17:04:09". Anything after the seconds is ignored, and any other text gives
/// an unset time.
Time parseTimestamp(std::string_view text);

} // namespace datasync
