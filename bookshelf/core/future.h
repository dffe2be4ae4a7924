/// The result of a request that is answered later. Producer and consumers share it; all of them use it on the
/// bookshelf thread.
#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QTimer>

#include <functional>

namespace bs {
struct HttpResponse;
}

namespace qts {

/// Emits `completed` or `canceled`, then `finished`. `complete` and `cancel` emit again on a future that has ended, so
/// consumers disconnect at the first end; `Future::resolve` and `abandon` act only once.
class FutureBase : public QObject {
    Q_OBJECT

public:
    enum State { Running, Canceled, Completed };

    FutureBase();

    /// A delayed end comes 10 ms later, so that a caller can still connect after the request has returned.
    void complete(bool delayed);
    void cancel(bool delayed);

    /// Running, and no end is on its way.
    bool isPending() const { return state == Running && !endScheduled_; }

    /// Cancels the future if it is still pending.
    void abandon(bool delayed = false);

    /// After `msec`: sets `timedOut`, runs `action` and cancels. Only the first call on a pending future counts.
    void setTimeout(int msec, std::function<void()> action = {});

    State state = Running;
    bool timedOut = false;
    /// Set by the network layer: the latest reply that served the request was no answer of the service's (see
    /// outage.h), so what the provider made of it says nothing about the request itself.
    bool outage = false;
    /// Set by the network layer: what the reader is told when the latest reply that served the request was stopped by
    /// its bounds (`bs::readerTextOf`), such as an answer larger than a catalogue; empty otherwise.
    QString failure;
    /// Tells `outage` for each reply; unset, `bs::isOutage` does.
    std::function<bool(const bs::HttpResponse&)> isOutage;
    /// Set by the network layer once the service answered a request that carried the reader's password or token
    /// (`bs::carryingCredentials`). Until then nothing it said was about them: a discovery, a first page or a public
    /// check that fails is an outage, however it fails.
    bool credentialsAnswered = false;
    /// Set by the network layer: the latest reply that served the request carried the reader's password or token, and
    /// the service turned them down with a 401, or a 403 that challenged them, that was no outage. A request other than
    /// a sign-in that ends so has found the reader signed out.
    bool credentialsRefused = false;
    /// Set by a provider once the service took the reader's password or token. What a later step of the sign-in says
    /// is about that step alone, and turns the reader down no more.
    bool credentialsAccepted = false;

signals:
    void completed();
    void canceled();
    void finished();

public slots:
    void delayedCancel();
    void delayedComplete();

private:
    void end(State outcome);
    void scheduleEnd(State outcome);

    QTimer timeoutTimer_;
    std::function<void()> timeoutAction_;
    bool endScheduled_ = false;
};

template <class T>
class Future : public FutureBase {
public:
    /// Stores the result without signalling.
    void setResult(T value) { result = std::move(value); }

    /// Stores the result and completes, delayed, unless the future is no longer pending.
    void resolve(T value) {
        if (!isPending())
            return;
        result = std::move(value);
        complete(true);
    }

    T result{};
};

/// Null means that no request was made.
template <class T>
using FuturePtr = QSharedPointer<Future<T>>;

template <class T>
FuturePtr<T> makeFuture(T initial = {}) {
    auto future = FuturePtr<T>::create();
    future->result = std::move(initial);
    return future;
}

/// An answer that is known already, and arrives like any other.
template <class T>
FuturePtr<T> resolvedFuture(T result) {
    auto future = makeFuture<T>(std::move(result));
    future->complete(true);
    return future;
}

template <class T>
FuturePtr<T> canceledFuture() {
    auto future = makeFuture<T>();
    future->cancel(true);
    return future;
}

} // namespace qts
