/// Brings the ends of pool work and of requests back to the bookshelf thread, where these are called. A handler is
/// dropped when its context object goes first.
#pragma once

#include "core/future.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace bs {

/// Qt hands work between threads under locks of its own, which the thread sanitizer does not see, because Qt is not
/// built with it. These two state the order that Qt gives: what a thread did to `parcel` before it handed it over
/// comes before whatever the thread that took it over does with it. They cost nothing in an ordinary build.
inline void handOver([[maybe_unused]] void* parcel) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(parcel);
#endif
}

inline void takeOver([[maybe_unused]] void* parcel) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(parcel);
#endif
}

/// A function that Qt carries to another thread, to be called or destroyed there. Each move ends by handing the new
/// copy over, so that the copy in Qt's keeping is complete, for the sanitizer too, before Qt takes it.
template <class Function>
class Parcel {
public:
    explicit Parcel(Function function) : function_(std::move(function)) { handOver(this); }
    Parcel(Parcel&& other) noexcept(std::is_nothrow_move_constructible_v<Function>)
        : function_(std::move(other.function_)) {
        handOver(this);
    }
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;
    Parcel& operator=(Parcel&&) = delete;
    ~Parcel() { takeOver(this); }

    /// Qt may destroy the parcel on the thread that sent it, once this has returned.
    decltype(auto) operator()() {
        takeOver(this);
        const auto handBack = qScopeGuard([this] { handOver(this); });
        return function_();
    }

private:
    Function function_;
};

/// Runs `action` from the event loop, after what is already waiting there. Any thread may call this.
template <class Action>
void post(QObject* context, Action action) {
    QMetaObject::invokeMethod(context, Parcel(std::move(action)), Qt::QueuedConnection);
}

/// Runs `work` on the thread pool.
template <class Work>
void startInPool(Work work) {
    class Job final : public QRunnable {
    public:
        explicit Job(Work work) : work_(std::move(work)) {}
        ~Job() override { takeOver(this); }

        void run() override {
            takeOver(this);
            (*work_)();
            work_.reset();
            handOver(QThreadPool::globalInstance());
        }

    private:
        std::optional<Work> work_;
    };
    auto* job = new Job(std::move(work));
    handOver(job);
    QThreadPool::globalInstance()->start(job);
}

/// Waits until the work started in the pool has ended.
inline void waitForPool() {
    QThreadPool::globalInstance()->waitForDone();
    takeOver(QThreadPool::globalInstance());
}

/// What pool work gives. Reading it waits until the work has ended.
template <class T>
using PoolResult = std::shared_future<T>;

namespace detail {

/// The way from pool work back to an object of the bookshelf thread. Any thread may post to `target`, under the lock,
/// for as long as it is not null; the object clears it, under the lock, as it goes.
struct ReturnPath {
    explicit ReturnPath(QObject* object) : target(object) {}

    std::mutex mutex;
    QObject* target;
};

/// Lives on the thread of its context, and goes with it, or once it has passed the result on.
template <class Result, class Done>
class Arrival final : public QObject {
public:
    Arrival(QObject* context, PoolResult<Result> result, Done done)
        : QObject(context), path(std::make_shared<ReturnPath>(this)), result_(std::move(result)),
          done_(std::move(done)) {}

    ~Arrival() override {
        const std::lock_guard lock(path->mutex);
        path->target = nullptr;
    }

    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;

    /// The handler may destroy the context, and with it this object.
    void arrive() {
        deleteLater();
        Done done = std::move(done_);
        const PoolResult<Result> result = result_;
        done(result.get());
    }

    const std::shared_ptr<ReturnPath> path;

private:
    const PoolResult<Result> result_;
    Done done_;
};

} // namespace detail

/// Runs `work` on the thread pool, and then `done` with its result on the calling thread, unless `context` has gone by
/// then. A null context never goes. `done` stays on the calling thread, which must be that of `context`.
template <class Work, class Done>
auto runInPool(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    std::promise<Result> promise;
    const PoolResult<Result> result = promise.get_future().share();
    auto* arrival = new detail::Arrival<Result, Done>(context, result, std::move(done));
    startInPool([work = std::move(work), promise = std::move(promise), path = arrival->path, arrival]() mutable {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        const std::lock_guard lock(path->mutex);
        if (path->target)
            post(path->target, [arrival] { arrival->arrive(); });
    });
    return result;
}

/// The result of `work`, which runs on the thread pool whether or not the future is kept.
template <class Work>
auto futureOf(Work work) {
    using Result = std::invoke_result_t<Work>;
    auto future = qts::makeFuture<Result>();
    runInPool(future.data(), std::move(work),
              [pending = future.data()](const Result& result) { pending->resolve(result); });
    return future;
}

/// A future as it stood at its first end. Its producer may end it again when the next request comes.
template <class T>
struct Outcome {
    bool completed = false;
    bool timedOut = false;
    T result{};
    /// What the reader is told of a request whose answer was stopped by its bounds (`qts::FutureBase::failure`).
    QString failure = {};
};

/// Keeps the future until its first end, and then calls `handler` once from the event loop, so that the handler never
/// runs inside the future's producer. A null future counts as cancelled.
template <class T, class Handler>
void whenEnded(const qts::FuturePtr<T>& future, QObject* context, Handler handler) {
    if (!future) {
        post(context, [handler] { handler(Outcome<T>{}); });
        return;
    }
    const auto connection = std::make_shared<QMetaObject::Connection>();
    const auto deliver = [future, context, handler, connection] {
        const Outcome<T> outcome{future->state == qts::FutureBase::Completed, future->timedOut, future->result,
                                 future->failure};
        // The copy of `future` keeps it alive until it has finished emitting.
        post(context, [future, handler, outcome] { handler(outcome); });
        QObject::disconnect(std::exchange(*connection, {}));
    };
    if (future->state == qts::FutureBase::Running)
        *connection = QObject::connect(future.data(), &qts::FutureBase::finished, context, deliver);
    else
        deliver();
}

} // namespace bs
