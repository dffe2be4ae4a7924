#include "loaders/dodp_sessions.h"

#include <functional>
#include <mutex>

namespace ust::dodp {
namespace {

class LiveSessions {
public:
    void add(LiveSession session) {
        const std::scoped_lock lock(mutex_);
        sessions_.push_back(std::move(session));
    }

    std::vector<LiveSession> take(const std::function<bool(const LiveSession&)>& chosen) {
        const std::scoped_lock lock(mutex_);
        std::vector<LiveSession> taken;
        std::erase_if(sessions_, [&](LiveSession& session) {
            if (!chosen(session))
                return false;
            taken.push_back(std::move(session));
            return true;
        });
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<LiveSession> sessions_;
};

LiveSessions& liveSessions() {
    static LiveSessions sessions;
    return sessions;
}

} // namespace

void addLiveSession(LiveSession session) {
    liveSessions().add(std::move(session));
}

std::vector<LiveSession> takeLiveSessionsAt(const std::string& serviceUrl) {
    return liveSessions().take([&](const LiveSession& session) { return session.serviceUrl == serviceUrl; });
}

std::vector<LiveSession> takeLiveSessionsOf(const void* owner) {
    return liveSessions().take([&](const LiveSession& session) { return session.owner == owner; });
}

} // namespace ust::dodp
