#include "api/conversion.h"
#include "api/download_questions.h"
#include "api/runtime.h"

#include <bookshelf/providers.h>

#include <bit>

using namespace bs::dll;
using bs::Outcome;
namespace Content = bs::Content;
namespace cp = bs::ContentProvider;

namespace {

constexpr int longestSearch = 250;
constexpr int cancelledPage = -1;

bool signOut(Engine& engine, ContentProvider& provider) {
    const QString id = provider.id;
    engine.settings.forget(id);
    engine.settings.save();
    const cp::LoginStatus status = engine.session()->logout(id);
    if (status == cp::LoggedIn)
        return false;
    provider.loginStatus = status == cp::LoggedOut ? LoginStatus::SignedOut : LoginStatus::NotNeeded;
    provider.userName = nullptr;
    return true;
}

/// Any other number counts as no action.
cp::BookActionType knownAction(int action) {
    const bool known = action > 0 && action <= cp::UnassignBook && std::has_single_bit(static_cast<unsigned>(action));
    return known ? static_cast<cp::BookActionType>(action) : cp::NoAction;
}

BookActionResult* toActionResult(RecordArena& arena, const Outcome<cp::BookActionResult>& outcome) {
    constexpr int lastOutcome = 2;
    auto* record = arena.make<BookActionResult>();
    if (!outcome.completed) {
        record->action = Action_Borrow;
        return record;
    }
    const auto& [action, result, message] = outcome.result;
    record->action = knownAction(action);
    record->followUp = result >= 0 && result <= lastOutcome ? result + 1 : 0;
    record->message = arena.copyString(message);
    return record;
}

} // namespace

ContentProvider* bs_getContentProviders(Handle handle) {
    return readResult<ContentProvider>(__func__, handle, {HandleType::ProviderList});
}

bool bs_login(ContentProvider* provider, const char* user, const char* password, bool remember) {
    return withEngine(__func__, [&](Engine& engine) {
        if (!provider || !engine.session())
            return false;
        if (!user && !password)
            return signOut(engine, *provider);
        const cp::UserCredentials credentials{user, password};
        if (!engine.isOnline() || !engine.session()->login(provider->id, credentials))
            return false;
        if (remember)
            engine.settings.remember(provider->id, credentials);
        return true;
    });
}

bool bs_loginCached(const ContentProvider* provider) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto credentials =
            provider && engine.isOnline() ? engine.settings.credentials(provider->id) : std::nullopt;
        return credentials && engine.session()->login(provider->id, *credentials);
    });
}

Handle bs_getUpdatedCategories(const ContentProvider* provider, const char* menuId) {
    return withEngine(__func__, [&](Engine& engine) {
        return provider && engine.session() ? engine.session()->requestCategories(provider->id, menuId) : Handle();
    });
}

Category* bs_getUpdatedCategoriesResult(Handle handle) {
    return readResult<Category>(__func__, handle, {HandleType::Categories});
}

Handle bs_search(const SearchQuery* query) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        if (!query || !query->contentProvider || !engine.isOnline())
            return {};
        const cp::SearchQuery request(query->categoryFilter, QString(query->searchString).left(longestSearch),
                                      query->advSearchFilter, query->contentProvider->id, query->pageNum);
        const auto convert = [&engine](RecordArena& arena, const Outcome<cp::SearchResult>& page) {
            SearchResult* record =
                page.completed ? toSearchResult(arena, page.result.items, page.result.total, &engine.library.database())
                               : toSearchResult(arena, {}, cancelledPage);
            if (!record->books)
                record->message = arena.copyStringOrNull(page.failure);
            return record;
        };
        return engine.bookshelf.addRequest(HandleType::Search, engine.providers()->search(request), convert,
                                           CallbackType::SearchResult);
    });
}

SearchResult* bs_getSearchResult(Handle handle) {
    return readResult<SearchResult>(__func__, handle, {HandleType::Search, HandleType::FolderScan});
}

bool bs_getRequestTimedOut(Handle handle) {
    return !withEngine(__func__, [&](Engine&) {
        const auto search = handle.type == HandleType::Search ? handles().find<Result<SearchResult>>(handle) : nullptr;
        const auto bookInfo = handles().find<Result<Book>>(handle);
        return (search && !search->timedOut) || (bookInfo && !bookInfo->timedOut);
    });
}

const char* bs_getRequestFailure(Handle handle) {
    return withEngine(__func__, [&](Engine&) -> const char* {
        const auto ended = handles().find<RequestEnd>(handle);
        return ended ? ended->failure : nullptr;
    });
}

Handle bs_getBookInfo(Handle book) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        const auto value = valueOf<Content::Book>(book);
        if (!value || !engine.isOnline())
            return {};
        const auto convert = [&engine](RecordArena& arena, const Outcome<Content::Book>& info) {
            return toBookInfo(arena, info.result, engine.library.database());
        };
        return engine.bookshelf.addRequest(HandleType::BookInfo, engine.providers()->getBookInfo(*value), convert,
                                           CallbackType::BookInfo);
    });
}

Book* bs_getBookInfoResult(Handle handle) {
    return readResult<Book>(__func__, handle, {HandleType::BookInfo});
}

Handle bs_doBookAction(Handle book, int action) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        const auto value = valueOf<Content::Book>(book);
        if (!value || !engine.isOnline() || action == cp::NoAction)
            return {};
        const bool concernsMember = action == cp::AssignBook || action == cp::UnassignBook;
        if (concernsMember && !confirmMember(engine, value->contentProviderId, MemberRequest::Assignment))
            return {};
        const auto future = engine.session()->watch(engine.providers()->doBookAction(*value, knownAction(action)));
        return engine.bookshelf.addRequest(HandleType::BookAction, future, toActionResult, CallbackType::BookAction);
    });
}

BookActionResult* bs_getBookActionResult(Handle handle) {
    return readResult<BookActionResult>(__func__, handle, {HandleType::BookAction});
}

bool bs_returnBook(Handle book) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto loan = valueOf<Content::Book>(book);
        if (!loan || !engine.providers() || loan->metaValue("requiresReturn") != "true")
            return false;
        QString result = "false";
        engine.providers()->executeCommand(loan->contentProviderId, loan->metaValue("returnCommand"),
                                           loan->metaValue("returnId"), result);
        return result == "true";
    });
}
