/// The engine's log. Warnings and errors go into the load-error list, which the host reads after a load; the rest is
/// dropped. Safe from any thread.
#pragma once

#include <chrono>
#include <cstdarg>
#include <string>
#include <string_view>
#include <thread>

namespace ust {

enum class LogLevel { Default, Verbose, Debug, Info, Warning, Error, Code };

using LogClock = std::chrono::system_clock;

struct LogRecord {
    LogLevel level = LogLevel::Default;
    std::string tag;
    std::string message;
    LogClock::time_point time;
    /// Since the log started.
    LogClock::duration elapsed{};
    std::thread::id thread;
};

/// Four letters, such as "WARN".
const char* levelName(LogLevel level);

/// A message is cut at 511 bytes.
[[gnu::format(printf, 3, 4)]] void ustLog(LogLevel level, const char* tag, const char* format, ...);
[[gnu::format(printf, 3, 0)]] void ustLogV(LogLevel level, const char* tag, const char* format, std::va_list arguments);

inline LogClock::time_point logClockNow() {
    return LogClock::now();
}

/// Logs the seconds since `start`. By custom the tag is "#" and the operation's name.
void logDuration(LogClock::time_point start, LogLevel level, const char* tag);

/// Seconds with six decimals.
std::string formatSeconds(LogClock::duration duration);

void hexDump(LogLevel level, const char* tag, std::string_view bytes);

/// Logs a numbered event with the names of its code and subcode.
void logEvent(unsigned code, unsigned subcode, unsigned value);

unsigned getLoadErrorCount();
/// Such as "WARN : text\n"; null when out of range. Valid until the list is cleared.
const char* getLoadError(unsigned index);
void clearLoadErrors();

} // namespace ust
