/// The DAISY Online sessions that the streaming loaders have logged on and not yet logged off. The host keeps one
/// cookie for each service, so a new log-on there takes the place of the session before, whose log-off would then end
/// the new one. Any thread may call these.
#pragma once

#include "foundation/host_io.h"

namespace ust::dodp {

struct LiveSession {
    /// The loader that logged on.
    const void* owner;
    std::string serviceUrl;
    HttpHeaders extraHeaders;
};

void addLiveSession(LiveSession session);
/// Takes the sessions out of the list.
std::vector<LiveSession> takeLiveSessionsAt(const std::string& serviceUrl);
std::vector<LiveSession> takeLiveSessionsOf(const void* owner);

} // namespace ust::dodp
