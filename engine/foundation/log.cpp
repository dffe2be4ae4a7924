#include "foundation/log.h"

#include "foundation/log_thread.h"
#include "foundation/number_text.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace ust {
namespace {

struct LogState {
    const LogClock::time_point start = logClockNow();
    std::mutex mutex;
    std::deque<std::string> loadErrors;
};

/// Never destroyed, so that whatever ends last can still log.
LogState& state() {
    static auto* state = new LogState;
    return *state;
}

} // namespace

const char* levelName(LogLevel level) {
    constexpr const char* names[] = {"DEFA", "VERB", "DBUG", "INFO", "WARN", "ERRO", "CODE"};
    return names[static_cast<int>(level)];
}

void ustLog(LogLevel level, const char* tag, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    ustLogV(level, tag, format, arguments);
    va_end(arguments);
}

void ustLogV(LogLevel level, const char* tag, const char* format, std::va_list arguments) {
    // The first messages say what went wrong; a badly broken book would add millions more.
    constexpr std::size_t mostLoadErrors = 10'000;
    if (level < LogLevel::Warning)
        return;
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);

    LogState& log = state();
    const auto now = logClockNow();
    LogThread::submit({level, tag, message, now, now - log.start, std::this_thread::get_id()});
    const std::lock_guard lock(log.mutex);
    if (log.loadErrors.size() < mostLoadErrors)
        log.loadErrors.push_back(std::string(levelName(level)) + " : " + message + '\n');
}

void logDuration(LogClock::time_point start, LogLevel level, const char* tag) {
    ustLog(level, tag, "%s", formatSeconds(logClockNow() - start).c_str());
}

std::string formatSeconds(LogClock::duration duration) {
    return formatFixed(std::chrono::duration<double>(duration).count(), 6);
}

void hexDump(LogLevel level, const char* tag, std::string_view bytes) {
    constexpr std::size_t bytesPerLine = 16;
    for (std::size_t start = 0; start < bytes.size(); start += bytesPerLine) {
        const std::string_view run = bytes.substr(start, bytesPerLine);
        std::string line;
        for (const unsigned char byte : run) {
            char pair[4];
            line.append(pair, std::snprintf(pair, sizeof pair, "%02x ", byte));
        }
        if (run.size() == bytesPerLine)
            ustLog(level, tag, "%s: %.8s", line.c_str(), run.data());
        else
            ustLog(level, tag, "%s", line.c_str());
    }
}

void logEvent(unsigned code, unsigned subcode, unsigned value) {
    constexpr char contentLoad[] = "Content load";
    const char* message = code == 0 ? contentLoad : "_";
    const char* subMessage = code != 0 ? "_" : subcode == 0 ? contentLoad : "___";
    ustLog(LogLevel::Code, "", "%ul,%ul,%ul - %s: %s", code, subcode, value, message, subMessage);
}

unsigned getLoadErrorCount() {
    const std::lock_guard lock(state().mutex);
    return state().loadErrors.size();
}

const char* getLoadError(unsigned index) {
    const std::lock_guard lock(state().mutex);
    return index < state().loadErrors.size() ? state().loadErrors[index].c_str() : nullptr;
}

void clearLoadErrors() {
    const std::lock_guard lock(state().mutex);
    state().loadErrors.clear();
}

} // namespace ust
