#include "platform/main_thread.h"

#include <glibmm/main.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace lq {
namespace {

/// What the posting thread did before `handOver(parcel)` comes, for the sanitizer, before what follows
/// `takeOver(parcel)` on the thread that runs it. They cost nothing in an ordinary build.
void handOver([[maybe_unused]] void* parcel) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(parcel);
#endif
}

void takeOver([[maybe_unused]] void* parcel) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(parcel);
#endif
}

} // namespace

void postToMainThread(std::function<void()> task) {
    postTo(g_main_context_default(), std::move(task));
}

void postTo(GMainContext* context, std::function<void()> task) {
    using Task = std::function<void()>;
    auto* parcel = new Task(std::move(task));
    handOver(parcel);
    // The plain C calls, because sigc++ slots must not cross threads.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            takeOver(data);
            (*static_cast<Task*>(data))();
            // GLib may destroy the source on another thread, as when the loop's owner drops it.
            handOver(data);
            return G_SOURCE_REMOVE;
        },
        parcel,
        [](gpointer data) {
            takeOver(data);
            delete static_cast<Task*>(data);
        });
    g_source_attach(source, context);
    g_source_unref(source);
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
