#include "core/identifiers.h"

#include <atomic>
#include <mutex>

namespace bs {

namespace {

struct EngineUser {
    std::mutex mutex;
    QString id;
};

EngineUser& engineUser() {
    static EngineUser user;
    return user;
}

} // namespace

quint32 nextRequestId() {
    static std::atomic<quint32> counter = 1;
    return counter++;
}

QString engineUserId() {
    const std::scoped_lock lock(engineUser().mutex);
    return engineUser().id;
}

void setEngineUserId(const QString& id) {
    const std::scoped_lock lock(engineUser().mutex);
    engineUser().id = id;
}

} // namespace bs
