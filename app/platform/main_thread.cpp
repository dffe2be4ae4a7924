#include "platform/main_thread.h"

#include <glibmm/main.h>

namespace lq {

void postToMainThread(std::function<void()> task) {
    using Task = std::function<void()>;
    // The plain C call, because sigc++ slots must not cross threads.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

void Timer::start(std::chrono::milliseconds delay, std::function<void()> task) {
    repeat(delay, [this, task = std::move(task)] {
        stop();
        task();
    });
}

void Timer::repeat(std::chrono::milliseconds interval, std::function<void()> task) {
    stop();
    source_ = Glib::signal_timeout().connect(
        [task = std::move(task)] {
            // Stopping the timer destroys this function, so a copy runs.
            std::function<void()>{task}();
            return true;
        },
        static_cast<unsigned>(interval.count()));
}

} // namespace lq
