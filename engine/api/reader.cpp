#include <ust/reader.h>

#include "api/open_book.h"
#include "foundation/log_thread.h"

using namespace ust;

namespace {

LogLevel toLevel(int level) {
    return level >= 1 && level <= static_cast<int>(LogLevel::Error) ? static_cast<LogLevel>(level) : LogLevel::Default;
}

} // namespace

void ust_reader_free_document() {
    reader().clearDocument();
}

void ust_reader_free_library() {
    reader().reset();
}

void ust_reader_setOnCheck(bool (*)(const void*, unsigned long, long)) {}

void ust_log_message(int level, const char* tag, const char* text) {
    ustLog(toLevel(level), fromHost(tag).c_str(), "%s", fromHost(text).c_str());
}

void ust_log_environment() {
    constexpr int buildNumber = 343;
    ustLog(LogLevel::Info, "ust_log_environment", "build: %d", buildNumber);
    ustLog(LogLevel::Info, "ust_log_environment", "platform: Linux");
}

int64_t ust_log_clockNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(logClockNow().time_since_epoch()).count();
}

void ust_log_duration(int64_t start, int level, const char* tag) {
    logDuration(LogClock::time_point(std::chrono::milliseconds(start)), toLevel(level), fromHost(tag).c_str());
}

void ust_log_endSession() {
    LogThread::endLogSession();
}
