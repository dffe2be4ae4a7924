#include "providers/dodp/content_synchroniser.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr int reconnectAttempts = 3;

/// Marks the items as new; one that the buffer has already is marked there and not added again.
void mergeNewItems(QVector<Content::Book>& buffered, const QVector<Content::Book>& items) {
    const auto markNew = [](Content::Book& book) { book.addMetaNvp("new-content", "true"); };
    QSet<QString> incoming;
    for (const Content::Book& item : items)
        incoming.insert(item.localId.toCaseFolded());

    QSet<QString> known;
    for (Content::Book& book : buffered) {
        if (const QString id = book.localId.toCaseFolded(); incoming.contains(id)) {
            markNew(book);
            known.insert(id);
        }
    }
    for (const Content::Book& item : items) {
        if (known.contains(item.localId.toCaseFolded()))
            continue;
        buffered.append(item);
        markNew(buffered.last());
    }
}

} // namespace

void DODPContentSyncronizer::requestReturn(const QString& contentId) {
    if (returning_.contains(contentId))
        return;
    returning_.insert(contentId);
    if (returnFunction_) {
        returnFunction_(contentId);
        return;
    }
    client_.returnContent(contentId, [this, contentId](const dodp::Bool& answer) {
        // A refusal means that the service knows of no such loan.
        onReturn(contentId, !answer.failed() || answer.refused());
    });
}

void DODPContentSyncronizer::onReturn(const QString& contentId, bool loanEnded) {
    returning_.remove(contentId);
    if (!loanEnded)
        return;
    markBuffersStale();
    emit contentReturned(contentId);
}

void DODPContentSyncronizer::syncExpired() {
    client_.getContentList("expired", {}, [this](const dodp::ContentList& list) {
        for (const Content::Book& item : list.value.items)
            emit contentExpired(item.localId);
    });
}

void DODPContentSyncronizer::bufferContentList(const QString& listId, const QString& key, bool start, bool clear) {
    if (clear)
        wholeKeys_.remove(key);
    if (wholeKeys_.contains(key)) {
        if (start)
            emit onBufferdList(key);
        return;
    }
    buffer_.remove(key);
    pendingLists_.append({key, listId});
    if (start) {
        listWasLost_ = false;
        fetchNextList();
    }
}

void DODPContentSyncronizer::stopBuffering() {
    pendingLists_.clear();
    if (fetch_)
        fetch_->abandon();
}

QVector<Content::Book> DODPContentSyncronizer::bufferedPage(const QString& key, int page, int pageSize) const {
    return page < 1 ? QVector<Content::Book>() : buffer_.value(key).mid((page - 1) * pageSize, pageSize);
}

void DODPContentSyncronizer::whenReconnected() {
    if (!pendingLists_.isEmpty())
        fetchNextList();
}

void DODPContentSyncronizer::fetchNextList() {
    if (const auto replaced = std::exchange(fetch_, dodp::Request::create()))
        replaced->abandon();
    client_.getContentList(pendingLists_.first().listId, {},
                           {fetch_, [this](const dodp::ContentList& list) { onBuffer(list); }});
}

void DODPContentSyncronizer::onBuffer(const dodp::ContentList& list) {
    if (list.error == dodp::NoActiveSession) {
        emit reconnect(reconnectAttempts);
        return;
    }
    const QString key = pendingLists_.takeFirst().key;
    if (list.failed())
        listWasLost_ = listWasLost_ || !list.refused();
    else if (list.value.id.compare("new", Qt::CaseInsensitive) == 0)
        mergeNewItems(buffer_[key], list.value.items);
    else
        buffer_[key] += list.value.items;

    if (!pendingLists_.isEmpty()) {
        fetchNextList();
        return;
    }
    if (!listWasLost_)
        wholeKeys_.insert(key);
    emit onBufferdList(key);
}

} // namespace bs::ContentProvider::Implementations
