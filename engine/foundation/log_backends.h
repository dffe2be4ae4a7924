/// Where the log thread writes. A configuration file names them:
///
///     <dlog><dbgprint level="error" nosession=""/><file fileName="engine.log"/></dlog>
#pragma once

#include "foundation/attribute_list.h"
#include "foundation/filestream.h"
#include "foundation/log.h"

#include <vector>

namespace ust {

class LogBackend {
public:
    virtual ~LogBackend() = default;
    virtual void log(const std::string& sessionId, const LogRecord& record) = 0;
    virtual void flush() = 0;
};

/// Writes to standard output.
class DebugPrintLogBackend : public LogBackend {
public:
    explicit DebugPrintLogBackend(const XML::AttributeList& configuration);

    void log(const std::string& sessionId, const LogRecord& record) override;
    void flush() override { std::fflush(stdout); }

private:
    virtual void print(const std::string& line) { std::fputs(line.c_str(), stdout); }

    LogLevel threshold_ = LogLevel::Warning;
    bool noSession_;
};

class FileLogBackend : public DebugPrintLogBackend {
public:
    explicit FileLogBackend(const XML::AttributeList& configuration);

    void flush() override;

private:
    void print(const std::string& line) override;

    FilePtr file_;
};

std::vector<std::unique_ptr<LogBackend>> readLogBackends(const std::string& configurationFile);

} // namespace ust
