/// Work away from the main thread, and the way back to it.
#pragma once

#include "platform/main_thread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sigc++/slot.h>
#include <thread>

namespace lq {

/// Wraps a slot so that any thread may keep, call and drop it. The slot itself is only ever touched on the main thread,
/// and is skipped if an object that it tracks has gone by then.
template <typename... Arguments>
auto calledOnMainThread(sigc::slot<void(Arguments...)> slot) {
    using Slot = decltype(slot);
    const std::shared_ptr<Slot> kept(new Slot(std::move(slot)),
                                     [](Slot* unused) { postToMainThread([unused] { delete unused; }); });
    return [kept](std::decay_t<Arguments>... arguments) {
        postToMainThread([kept, ... arguments = std::move(arguments)] { (*kept)(arguments...); });
    };
}

/// One thread that runs tasks one at a time. Any thread may add them. Its end waits for the running task only.
class BackgroundQueue {
public:
    using Task = std::function<void(std::stop_token)>;

    /// The task runs before those that are waiting, so that what the reader looks at now comes first.
    void add(Task task);
    void stop() { worker_ = {}; }

private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any added_;
    std::deque<Task> tasks_;
    std::jthread worker_{[this](std::stop_token stop) { run(stop); }};
};

} // namespace lq
