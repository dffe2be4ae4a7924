#include "platform/background.h"

namespace lq {

void BackgroundQueue::add(Task task) {
    const std::scoped_lock lock(mutex_);
    tasks_.push_front(std::move(task));
    added_.notify_one();
}

void BackgroundQueue::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (added_.wait(lock, stop, [this] { return !tasks_.empty(); }) && !stop.stop_requested()) {
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        std::exchange(task, {})(stop);
        lock.lock();
    }
}

} // namespace lq
