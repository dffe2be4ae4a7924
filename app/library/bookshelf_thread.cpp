#include "library/bookshelf_thread.h"

#include <utility>

namespace lq {

using bs::dll::CallbackType;

namespace {

void runOnEngineThread(std::function<void()> task) {
    using Task = std::function<void()>;
    auto* queued = new Task(std::move(task));
    if (!bs_runOnEngineThread([](void* context) { (*std::unique_ptr<Task>(static_cast<Task*>(context)))(); }, queued))
        delete queued;
}

} // namespace

BookshelfThread& BookshelfThread::instance() {
    static auto* const thread = new BookshelfThread; // Records in other statics release their handles through it.
    return *thread;
}

void BookshelfThread::start(std::function<void(bs::dll::Callback)> initialize, Callback unrequested) {
    unrequested_ = std::move(unrequested);
    thread_ = std::jthread(std::move(initialize), [](CallbackType type, Handle handle) -> bs::dll::CbResult {
        instance().onCallback(type, handle);
        return 0;
    });
}

void BookshelfThread::stop() {
    if (!thread_.joinable())
        return;
    post(bs_shutdown);
    stopping_ = true;
    thread_.join();
}

void BookshelfThread::post(std::function<void()> task) {
    if (stopping_)
        return;
    std::unique_lock lock(mutex_);
    if (!initialised_) {
        waiting_.push_back(std::move(task));
        return;
    }
    lock.unlock();
    runOnEngineThread(std::move(task));
}

void BookshelfThread::onInitComplete() {
    const std::scoped_lock lock(mutex_);
    for (auto& task : std::exchange(waiting_, {}))
        runOnEngineThread(std::move(task));
    initialised_ = true;
}

void BookshelfThread::follow(const std::function<Handle()>& request, Follower follower) {
    const bool nested = std::exchange(requesting_, true);
    const Handle handle = request();
    requesting_ = nested;
    if (handle)
        followers_.emplace(handle.id, std::move(follower));
    else
        follower({}, handle);
    for (const auto& [type, raised] : std::exchange(early_, {}))
        onCallback(type, raised);
}

void BookshelfThread::onCallback(CallbackType type, Handle handle) {
    if (type == CallbackType::InitComplete)
        onInitComplete();
    if (const auto found = followers_.find(handle.id); handle && found != followers_.end()) {
        if (Follower(found->second)(type, handle))
            followers_.erase(handle.id);
    } else if (requesting_ && handle && type != CallbackType::ShowMessage) {
        early_.emplace_back(type, handle);
    } else {
        unrequested_(type, handle);
    }
}

HandleOwner BookshelfThread::own(Handle handle) {
    return {this, [handle](BookshelfThread* thread) { thread->post([handle] { bs_releaseHandle(handle); }); }};
}

} // namespace lq
