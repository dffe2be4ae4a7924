/// Keeps a DAISY Online service and the local library in step: it returns deleted books, reports expired loans, and
/// buffers whole content lists for browsing them as one. A member of the provider, on the bookshelf thread.
#pragma once

#include "providers/dodp/protocol/client.h"

#include <QSet>

namespace bs::ContentProvider::Implementations {

class DODPContentSyncronizer : public QObject {
    Q_OBJECT

public:
    using ReturnFunction = std::function<void(const QString& contentId)>;

    explicit DODPContentSyncronizer(dodp::dodpClient& client) : client_(client) {}

    /// `contentReturned` follows unless the loan may still be running. A return that is under way is not sent again.
    void requestReturn(const QString& contentId);
    /// For a service with its own way to end a loan. The function reports the service's answer to `onReturn`.
    void setCustomReturn(ReturnFunction function) { returnFunction_ = std::move(function); }
    void onReturn(const QString& contentId, bool loanEnded);

    /// Emits `contentExpired` for each item of the list "expired".
    void syncExpired();

    /// Queues a list for the buffer under `key`; `start` fetches the queue in order and ends in `onBufferdList`. A
    /// buffer that is whole is used again, without a request, unless `clear` is set.
    void bufferContentList(const QString& listId, const QString& key, bool start, bool clear);
    /// Drops the queue and the answer that is under way.
    void stopBuffering();
    /// Has every buffer fetched anew at its next use.
    void markBuffersStale() { wholeKeys_.clear(); }
    /// A list of the last buffering was not answered: not by the service's refusal, which means it has no such list,
    /// but by a fault, an outage or an answer that could not be read. The buffer then lacks books that may be there.
    bool wasListLost() const { return listWasLost_; }
    /// Pages count from 1.
    QVector<Content::Book> bufferedPage(const QString& key, int page, int pageSize) const;
    /// Goes on with the list at which the session was lost.
    void whenReconnected();

signals:
    void contentReturned(QString bookLocalID);
    void contentExpired(QString bookLocalID);
    void onBufferdList(QString key);
    void reconnect(int retries);

private:
    struct PendingList {
        QString key;
        QString listId;
    };

    void fetchNextList();
    void onBuffer(const dodp::ContentList& list);

    dodp::dodpClient& client_;
    ReturnFunction returnFunction_;
    QSet<QString> returning_;
    QMap<QString, QVector<Content::Book>> buffer_;
    /// The buffers that hold all their lists.
    QSet<QString> wholeKeys_;
    QList<PendingList> pendingLists_;
    bool listWasLost_ = false;
    /// Stands for the list that is under way.
    dodp::Request fetch_;
};

} // namespace bs::ContentProvider::Implementations
