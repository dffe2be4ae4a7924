// The searching and browsing half of the DAISY Online provider.

#include "providers/dodp/dodp.h"
#include "providers/dodp/metadata_prefetch.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char mergeKey[] = "merge";
/// The protocol keeps this question id, without a value, for asking a service for its search questions. Some services
/// also take it with the text to search for.
constexpr char searchQuestionId[] = "search";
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
        const bool isSearch = filterIs(query, "SEARCH");
        const auto onAnswer = [this, context, isSearch](const dodp::Question& answer) {
            if (isSearch && answer.refused())
                askForSearchForm(context);
            else
                onSearchResult(context, answer);
        };
        client.getQuestions({{isSearch ? searchQuestionId : query.categoryFilter, query.searchString}},
                            {context.request, onAnswer});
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

struct DODP::ChoiceSearch {
    QString questionId;
    QList<dodp::questionItem> choices;
    qsizetype next = 0;
    /// In the service's order, each book once.
    QVector<Content::Book> found;
    QSet<QString> foundIds;
    bool listed = false;
};

void DODP::askForSearchForm(const SearchContext& context) {
    const auto onForm = [this, context](const dodp::Question& answer) {
        if (const auto* menu = dodp::questionAs<dodp::MultiChoice>(answer); menu && !menu->choices.isEmpty()) {
            followNextChoice(context, std::make_shared<ChoiceSearch>(menu->id, menu->choices));
            return;
        }
        const auto* form = dodp::questionAs<dodp::InputQuestion>(answer);
        if (!form || form->inputs.isEmpty()) {
            failSearch(context, answer);
            return;
        }
        // The first input is where a service asks for the text; any further ones narrow the search down.
        const auto onResult = [this, context](const dodp::Question& result) {
            if (dodp::questionAs<dodp::ContentListQuestion>(result))
                onSearchResult(context, result);
            else
                failSearch(context, result);
        };
        client.getQuestions({{form->inputs.first().id, context.query.searchString}}, {context.request, onResult});
    };
    client.getQuestions({{searchQuestionId, {}}}, {context.request, onForm});
}

void DODP::followNextChoice(const SearchContext& context, std::shared_ptr<ChoiceSearch> search) {
    if (search->next == search->choices.size()) {
        if (!search->listed) {
            failSearch(context, {});
            return;
        }
        const qsizetype first = qsizetype(context.page - 1) * context.pageSize;
        deliverBooks(context, search->found.mid(first, context.pageSize));
        return;
    }
    const auto onChoice = [this, context, search](const dodp::Question& answer) {
        const auto* form = dodp::questionAs<dodp::InputQuestion>(answer);
        if (!form || form->inputs.isEmpty()) {
            readChoiceList(context, search, answer);
            return;
        }
        const auto onResult = [this, context, search](const dodp::Question& result) {
            readChoiceList(context, search, result);
        };
        client.getQuestions({{form->inputs.first().id, context.query.searchString}}, {context.request, onResult});
    };
    client.getQuestions({{search->questionId, search->choices[search->next++].id}}, {context.request, onChoice});
}

void DODP::readChoiceList(const SearchContext& context, std::shared_ptr<ChoiceSearch> search,
                          const dodp::Question& answer) {
    if (answer.failed()) {
        failSearch(context, answer);
        return;
    }
    // A choice that finds nothing may say so with a label in place of a list.
    const auto* list = dodp::questionAs<dodp::ContentListQuestion>(answer);
    if (!list) {
        followNextChoice(context, search);
        return;
    }
    search->listed = true;
    const auto onList = [this, context, search](const dodp::ContentList& books) {
        if (endedByFault(context, books))
            return;
        for (const Content::Book& book : books.value.items) {
            if (!search->foundIds.contains(book.localId)) {
                search->foundIds.insert(book.localId);
                search->found.append(book);
            }
        }
        followNextChoice(context, search);
    };
    client.getContentList(list->contentListRef, {}, {context.request, onList});
}

void DODP::failSearch(const SearchContext& context, const dodp::Outcome& answer) {
    reconnectIfLost(answer);
    context.request->abandon(true);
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
    // A standard service answers a range that runs past the end of its list with no items at all, and the list's
    // size. So a page that holds less than the list has in its range is asked for once more, within the list.
    const auto [first, last] = pageRangeHook(context);
    const int lastInList = last < 0 ? list.totalItems - 1 : std::min(last, list.totalItems - 1);
    const int inRange = std::max(0, lastInList - first + 1);
    if (context.askedAgain || list.items.size() >= inRange)
        return false;
    SearchContext again = context;
    again.askedAgain = true;
    requestItems(again, {first, lastInList});
    return true;
}

bool DODP::endedByFault(const SearchContext& context, const dodp::Outcome& answer) {
    if (answer.failed())
        failSearch(context, answer);
    return answer.failed();
}

void DODP::reconnectIfLost(const dodp::Outcome& answer) {
    if (answer.error == dodp::NoActiveSession) {
        session->loggedIn = false;
        doReconnect(reconnectAttempts);
    }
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
