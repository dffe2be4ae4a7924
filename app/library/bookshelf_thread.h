/// The thread on which the bookshelf engine lives, and the matching of its callbacks to the requests that they answer.
/// There is one for the process, because the engine's callback has no context.
#pragma once

#include "library/records.h"

#include <atomic>
#include <bookshelf/bookshelf.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace lq {

class BookshelfThread {
public:
    using Handle = bs::dll::Handle;
    using Callback = std::function<void(bs::dll::CallbackType, Handle)>;
    /// True once the request has had its last callback. A request that did not start gets a handle of the type None.
    using Follower = std::function<bool(bs::dll::CallbackType, Handle)>;

    static BookshelfThread& instance();

    /// `initialize` runs on the new thread and hands its argument to bs_initialize. `unrequested` gets the callbacks
    /// that no request follows.
    void start(std::function<void(bs::dll::Callback)> initialize, Callback unrequested);
    /// Saves the engine's data and waits for the thread. Tasks that are posted later are dropped.
    void stop();
    bool isStopping() const { return stopping_; }

    /// From any thread. Tasks wait until the engine is initialised.
    void post(std::function<void()> task);

    /// On this thread: runs `request`, and gives `follower` the callbacks for the handle that it returns, including
    /// those that were raised before it returned.
    void follow(const std::function<Handle()>& request, Follower follower);
    /// On this thread: drops the follower of a request that the engine has gone on to answer under another handle.
    void unfollow(Handle handle) { followers_.erase(handle.id); }

    /// The handle is released when the owner and all its copies have gone, on whichever thread that happens.
    HandleOwner own(Handle handle);

private:
    BookshelfThread() = default;

    void onCallback(bs::dll::CallbackType type, Handle handle);
    void onInitComplete();

    std::jthread thread_;
    std::atomic<bool> stopping_ = false;
    Callback unrequested_;

    std::mutex mutex_;
    bool initialised_ = false;
    std::vector<std::function<void()>> waiting_;

    std::map<unsigned, Follower> followers_;
    bool requesting_ = false;
    std::vector<std::pair<bs::dll::CallbackType, Handle>> early_;
};

} // namespace lq
