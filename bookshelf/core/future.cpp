#include "core/future.h"

#include <QPointer>

namespace qts {

namespace {
constexpr int endDelayMs = 10;
}

FutureBase::FutureBase() {
    timeoutTimer_.setSingleShot(true);
    connect(&timeoutTimer_, &QTimer::timeout, this, [this] {
        timedOut = true;
        // The action may hold the last reference to this future.
        const auto action = std::exchange(timeoutAction_, {});
        if (action)
            action();
        end(Canceled);
    });
}

void FutureBase::complete(bool delayed) {
    delayed ? scheduleEnd(Completed) : end(Completed);
}

void FutureBase::cancel(bool delayed) {
    delayed ? scheduleEnd(Canceled) : end(Canceled);
}

void FutureBase::abandon(bool delayed) {
    if (isPending())
        cancel(delayed);
}

void FutureBase::setTimeout(int msec, std::function<void()> action) {
    if (!isPending() || timeoutTimer_.isActive())
        return;
    timeoutAction_ = std::move(action);
    timeoutTimer_.start(msec);
}

void FutureBase::delayedCancel() {
    end(Canceled);
}

void FutureBase::delayedComplete() {
    end(Completed);
}

void FutureBase::scheduleEnd(State outcome) {
    timeoutTimer_.stop();
    endScheduled_ = true;
    QTimer::singleShot(endDelayMs, this,
                       outcome == Completed ? &FutureBase::delayedComplete : &FutureBase::delayedCancel);
}

void FutureBase::end(State outcome) {
    timeoutTimer_.stop();
    const auto releasedAction = std::exchange(timeoutAction_, {});
    state = outcome;
    // A listener may drop the last reference.
    const QPointer<FutureBase> alive(this);
    if (outcome == Completed)
        emit completed();
    else
        emit canceled();
    if (alive)
        emit finished();
}

} // namespace qts
