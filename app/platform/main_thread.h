/// Work for the thread that runs the screens, and for other threads that run a GLib loop of their own.
#pragma once

#include <sigc++/connection.h>

#include <chrono>
#include <functional>

using GMainContext = struct _GMainContext;

namespace lq {

/// Any thread may post. Tasks run in the order posted, and never within the call.
void postToMainThread(std::function<void()> task);

/// Runs `task` from the loop of `context`, after what is already waiting there; any thread may post. Every hand-over
/// to a GLib loop goes through here: GLib orders the two sides with locks that the thread sanitizer cannot see, since
/// GLib is not built for it, so this tells it that what the posting thread did comes before the task.
void postTo(GMainContext* context, std::function<void()> task);

/// Runs a task on the main thread after a delay. It belongs to that thread; destroying it cancels the task.
class Timer {
public:
    Timer() = default;
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// Each replaces the task that is pending. A task may restart, stop or destroy its timer.
    void start(std::chrono::milliseconds delay, std::function<void()> task);
    void repeat(std::chrono::milliseconds interval, std::function<void()> task);

    void stop() { source_.disconnect(); }
    bool isRunning() const { return source_.connected(); }

private:
    sigc::connection source_;
};

} // namespace lq
