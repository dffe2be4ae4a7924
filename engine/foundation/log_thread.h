/// Writes the log through back ends, off the threads that log. It is a debugging aid that the engine never starts by
/// itself.
#pragma once

#include "foundation/log.h"

namespace ust {

class LogThread {
public:
    /// False when the file names no back end, or a session is running.
    static bool start(const std::string& configurationFile = "dlog.xml");

    /// Does nothing outside a session.
    static void submit(LogRecord record);

    /// Writes what is queued and ends the thread. Also happens at exit.
    static void endLogSession();
};

} // namespace ust
