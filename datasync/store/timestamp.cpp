#include "store/timestamp.h"

#include <ctime>

namespace datasync {

using std::chrono::system_clock;

Time now() {
    return std::chrono::floor<std::chrono::microseconds>(system_clock::now());
}

std::int64_t secondsSince(Time time) {
    return std::chrono::duration_cast<std::chrono::seconds>(now() - time).count();
}

std::string formatTimestamp(Time time) {
    if (time == unsetTime)
        return {};
    const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[64];
    return {text, std::strftime(text, sizeof text, "%FT%TZ", &fields)};
}

Time parseTimestamp(std::string_view text) {
    const std::string terminated(text);
    for (const char* format : {"%FT%T", "%F %T"}) {
        std::tm fields{};
        if (strptime(terminated.c_str(), format, &fields))
            return Time(std::chrono::seconds(timegm(&fields)));
    }
    return unsetTime;
}

} // namespace datasync
