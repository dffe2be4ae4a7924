/// Brings the ends of pool work and of requests back to the bookshelf thread, where these are called. A handler is
/// dropped when its context object goes first.
#pragma once

#include "core/future.h"

#include <QFutureWatcher>
#include <QtConcurrentRun>

#include <memory>

namespace bs {

/// Runs `action` from the event loop, after what is already waiting there. Any thread may call this.
template <class Action>
void post(QObject* context, Action action) {
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

/// Runs `work` on the thread pool, and then `done` with its result.
template <class Work, class Done>
auto runInPool(QObject* context, Work work, Done done) {
    auto* watcher = new QFutureWatcher<std::invoke_result_t<Work>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const auto result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    return watcher->future();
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
        const Outcome<T> outcome{future->state == qts::FutureBase::Completed, future->timedOut, future->result};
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
