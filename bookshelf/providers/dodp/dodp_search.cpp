// The searching and browsing half of the DAISY Online provider.

#include "providers/dodp/dodp.h"
#include "providers/dodp/metadata_prefetch.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char mergeKey[] = "merge";
constexpr int reconnectAttempts = 2;

bool filterIs(const SearchQuery& query, const char* name) {
    return query.categoryFilter.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

SearchResultFuturePtr DODP::search(const SearchQuery& query) {
    const auto future = pendingSearch_.begin();
    synchroniser.stopBuffering();
    startSearch({query, future, [future](SearchResult result) { future->resolve(std::move(result)); }});
    return future;
}

void DODP::startSearch(const SearchContext& context) {
    const SearchQuery& query = context.query;
    if (isMergedList(query.categoryFilter)) {
        searchMergedLists(context);
    } else if (!query.searchString.isEmpty()) {
        const QString questionId = filterIs(query, "SEARCH") ? "search" : query.categoryFilter;
        const auto onAnswer = [this, context](const dodp::Question& answer) { onSearchResult(context, answer); };
        client.getQuestions({{questionId, query.searchString}}, {context.request, onAnswer});
    } else if (filterIs(query, "EXPIRED")) {
        SearchContext wholeList = context;
        wholeList.pageSize = 0;
        requestItems(wholeList, {});
    } else {
        requestItems(context, pageRangeHook(context));
    }
}

bool DODP::isMergedList(const QString& filter) {
    return filter.startsWith(mergeKey, Qt::CaseInsensitive);
}

void DODP::markOnlineBookshelf(const SearchContext& context, Content::Book& book) {
    if (isMergedList(context.query.categoryFilter) && !book.locations.isEmpty())
        book.locations.first().url = "OnlineBookshelf";
}

void DODP::searchMergedLists(const SearchContext& context) {
    // The first page fetches the lists; the further pages are cut from the same ones.
    const QString& filter = context.query.categoryFilter;
    const bool clear = std::exchange(mergedFilter_, filter) != filter || context.page <= 1;
    mergedSearch_ = context;
    const QStringList listIds = filter.split('|').mid(1);
    for (int index = 0; index < listIds.size(); ++index)
        synchroniser.bufferContentList(listIds[index], mergeKey, index == listIds.size() - 1, clear);
}

void DODP::onSearchResult(SearchContext context, const dodp::Question& answer) {
    if (endedByFault(context, answer))
        return;
    const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer);
    if (!list) {
        context.request->abandon(true);
        return;
    }
    context.contentListId = list->contentListRef;
    requestItems(context, pageRangeHook(context));
}

dodp::ItemRange DODP::pageRangeHook(const SearchContext& context) const {
    return {(context.page - 1) * context.pageSize, context.page * context.pageSize - 1};
}

void DODP::requestItems(const SearchContext& context, dodp::ItemRange range) {
    const auto onList = [this, context](const dodp::ContentList& list) { onBrowseResult(context, list); };
    client.getContentList(context.contentListId, range, {context.request, onList});
}

void DODP::onBrowseResult(const SearchContext& context, dodp::ContentList list) {
    if (!endedByFault(context, list) && !browseResultHook(context, list.value))
        deliverBooks(context, std::move(list.value.items));
}

bool DODP::browseResultHook(const SearchContext& context, dodp::contentList& list) {
    const auto [first, last] = pageRangeHook(context);
    const int received = list.items.size();
    const int total = list.totalItems;
    const bool lastPageIsShort =
        received < last - first && first + received != total && total < last && total > first && total != 1;
    if (!lastPageIsShort)
        return false;
    // The smaller page size also keeps the next answer from counting as short.
    SearchContext shorter = context;
    shorter.pageSize = total - 1 - first;
    requestItems(shorter, {first, total - 1});
    return true;
}

bool DODP::endedByFault(const SearchContext& context, const dodp::Outcome& answer) {
    if (answer.error == dodp::NoActiveSession) {
        session->loggedIn = false;
        doReconnect(reconnectAttempts);
    }
    if (answer.failed())
        finishSearch(context, {});
    return answer.failed();
}

void DODP::deliverBooks(const SearchContext& context, QVector<Content::Book> books) {
    for (Content::Book& book : books) {
        book.contentProviderId = providerId;
        book.generateId();
    }
    if (!prefetchContentMeta_) {
        finishSearch(context, std::move(books));
        return;
    }
    const auto onDescribed = [this, context](QVector<Content::Book> described) {
        finishSearch(context, std::move(described));
        metadataCache.save();
    };
    dodp::prefetchMetadata(client, metadataCache, std::move(books), context.request, onDescribed);
}

void DODP::finishSearch(const SearchContext& context, QVector<Content::Book> books) {
    for (Content::Book& book : books)
        searchResultHook(context, book);
    SearchResult result;
    result.items = std::move(books);
    result.total = context.query.pageNum;
    result.page = context.query.pageNum;
    context.deliver(std::move(result));
}

} // namespace bs::ContentProvider::Implementations
