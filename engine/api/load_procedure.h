/// What every load function shares.
#pragma once

#include "document/document.h"
#include "foundation/log.h"

#include <functional>

namespace ust {

/// The timing lines of one load function. A failure logged at error level is also among the messages that the host
/// reads after the load.
struct LoadTimer {
    std::string succeeded;
    std::string failed;
    LogLevel failureLevel = LogLevel::Info;
    /// Whether the document describes itself in the log once it is open.
    bool summary = true;
};

/// The usual tags: "#" and the load function's name, with "_fail" after a failure.
inline LoadTimer timerFor(std::string_view name, LogLevel failureLevel = LogLevel::Info) {
    const std::string succeeded = "#" + std::string(name);
    return {succeeded, succeeded + "_fail", failureLevel};
}

/// Starts the load errors afresh, runs the loader and makes its document the open book. When it gives none, the open
/// book stays and there is an error code.
bool loadDocument(const LoadTimer& timer, const std::function<DocumentPtr()>& loader);

/// The host's folders. Set and read on the host's side, never by engine threads.
struct LoadFolders {
    std::string temporary;
    std::string appData;
    std::string certificateAuthorities;
};

LoadFolders& loadFolders();

} // namespace ust
