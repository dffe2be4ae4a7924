#include "foundation/log_backends.h"

#include "foundation/file_system.h"
#include "foundation/xml_parser.h"

#include <algorithm>
#include <ctime>

namespace ust {

DebugPrintLogBackend::DebugPrintLogBackend(const XML::AttributeList& configuration)
    : noSession_(configuration.getAttributeOrDefault("nosession", "notSet") != "notSet") {
    constexpr std::string_view words[] = {"default", "verbose", "debug", "info", "warning", "error"};
    if (const auto* word = std::ranges::find(words, configuration["level"]); word != std::end(words))
        threshold_ = static_cast<LogLevel>(word - words);
}

void DebugPrintLogBackend::log(const std::string& sessionId, const LogRecord& record) {
    if (record.level < threshold_)
        return;
    const std::time_t seconds = LogClock::to_time_t(record.time);
    std::tm local{};
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", localtime_r(&seconds, &local));

    const std::string session = noSession_ ? "" : sessionId + '@';
    char line[1024];
    std::snprintf(line, sizeof line, "%s%s[%x][%s][%s][%s]: %s\n", session.c_str(), time,
                  static_cast<unsigned>(std::hash<std::thread::id>()(record.thread)),
                  formatSeconds(record.elapsed).c_str(), levelName(record.level), record.tag.c_str(),
                  record.message.c_str());
    print(line);
}

FileLogBackend::FileLogBackend(const XML::AttributeList& configuration) : DebugPrintLogBackend(configuration) {
    if (const std::string* name = configuration.getAttribute("fileName"))
        file_.reset(std::fopen(name->c_str(), "wbe"));
}

void FileLogBackend::flush() {
    if (file_)
        std::fflush(file_.get());
}

void FileLogBackend::print(const std::string& line) {
    if (file_)
        std::fputs(line.c_str(), file_.get());
}

std::vector<std::unique_ptr<LogBackend>> readLogBackends(const std::string& configurationFile) {
    std::vector<std::unique_ptr<LogBackend>> backends;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        if (name == "dbgprint")
            backends.push_back(std::make_unique<DebugPrintLogBackend>(attributes));
        else if (name == "file")
            backends.push_back(std::make_unique<FileLogBackend>(attributes));
    };
    if (fileExists(configurationFile))
        XML::parseFile(configurationFile, {.onStart = onStart});
    return backends;
}

} // namespace ust
