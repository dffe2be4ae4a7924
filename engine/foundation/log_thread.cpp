#include "foundation/log_thread.h"

#include "foundation/identifiers.h"
#include "foundation/log_backends.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace ust {
namespace {

struct Session {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LogRecord> queue;
    bool running = false;
    std::thread thread;
};

Session& session() {
    static auto* session = new Session;
    return *session;
}

void logThread(const std::vector<std::unique_ptr<LogBackend>>& backends) {
    const std::string sessionId = generateUuid();
    Session& state = session();
    for (bool running = true; running;) {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return !state.running || !state.queue.empty(); });
        const std::vector<LogRecord> records = std::exchange(state.queue, {});
        running = state.running;
        lock.unlock();
        for (const auto& backend : backends) {
            for (const LogRecord& record : records)
                backend->log(sessionId, record);
            backend->flush();
        }
    }
}

} // namespace

bool LogThread::start(const std::string& configurationFile) {
    auto backends = readLogBackends(configurationFile);
    const std::lock_guard lock(session().mutex);
    if (backends.empty() || session().running)
        return false;
    [[maybe_unused]] static const int endsAtExit = std::atexit(endLogSession);
    session().running = true;
    session().thread = std::thread(logThread, std::move(backends));
    return true;
}

void LogThread::submit(LogRecord record) {
    const std::lock_guard lock(session().mutex);
    if (!session().running)
        return;
    session().queue.push_back(std::move(record));
    session().changed.notify_one();
}

void LogThread::endLogSession() {
    std::unique_lock lock(session().mutex);
    session().running = false;
    session().changed.notify_one();
    std::thread thread = std::move(session().thread);
    lock.unlock();
    if (thread.joinable())
        thread.join();
}

} // namespace ust
