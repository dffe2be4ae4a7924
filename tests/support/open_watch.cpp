#include "support/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace test {

OpenWatch::OpenWatch(const std::filesystem::path& file) : watcher_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watcher_ < 0 || inotify_add_watch(watcher_, file.c_str(), IN_OPEN | IN_ACCESS) < 0)
        throw std::runtime_error("cannot watch " + file.string());
}

OpenWatch::~OpenWatch() {
    close(watcher_);
}

bool OpenWatch::opened() const {
    alignas(inotify_event) char events[4096];
    return read(watcher_, events, sizeof events) > 0;
}

} // namespace test
