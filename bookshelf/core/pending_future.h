/// A provider's latest request of one kind: its future and the replies that serve it. A member of the provider, used
/// on the bookshelf thread.
#pragma once

#include "core/future.h"
#include "core/http.h"

#include <memory>

namespace bs::ContentProvider {

/// Each future ends once, and a reply reaches only the request that sent it:
///
///     auto future = pendingIssues_.begin();
///     pendingIssues_.await(httpGet(url), [this](const HttpResponse& response) {
///         pendingIssues_.complete(parseIssues(response.body));
///     });
///     return future;
template <class T>
class PendingFuture {
public:
    /// Cancels the request that is still running and gives the future of a new one.
    qts::FuturePtr<T> begin(T initial = {}) {
        const auto replaced = std::exchange(future, qts::makeFuture<T>(std::move(initial)));
        const auto fresh = future;
        replies_ = std::make_unique<QObject>(nullptr);
        replaced->abandon();
        return fresh;
    }

    /// Hands `reply` to `handler` unless the request has ended by then. A request may await several replies.
    void await(QNetworkReply* reply, ReplyHandler handler) {
        whenReplied(reply, replies_.get(), future, std::move(handler));
    }

    /// Completes the future, delayed, unless it has ended.
    void complete(T result) { future->resolve(std::move(result)); }

    /// Ends the future without a result, delayed, unless it has ended: the service gave no answer of its own, which
    /// is no empty one.
    void fail() { future->abandon(true); }

    /// Cancels the running request, if there is one, and stops its replies.
    void cancel() { begin(); }

    /// Never null.
    qts::FuturePtr<T> future = qts::makeFuture<T>();

private:
    std::unique_ptr<QObject> replies_ = std::make_unique<QObject>(nullptr);
};

} // namespace bs::ContentProvider
