// The requests of LQBookShelfModule: each goes to the bookshelf thread, and its answer comes back as a copy.

#include "library/bookshelf_module.h"
#include "library/bookshelf_thread.h"
#include "library/sorting.h"
#include "platform/background.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <algorithm>

namespace lq {

using bs::dll::CallbackType;
using bs::dll::DownloadState;
using bs::dll::Handle;

namespace {

constexpr char importedBooksProvider[] = "00000000-0000-0000-0000-000000000001";

BookshelfThread& engine() {
    return BookshelfThread::instance();
}

/// Runs a call that answers at once.
template <typename Answer, typename Call>
void call(sigc::slot<void(Answer)> done, Call engineCall) {
    engine().post([reply = calledOnMainThread(std::move(done)), engineCall] { reply(engineCall()); });
}

/// Runs a request that has one callback. `read` also gets the None handle of a request that did not start.
template <typename Answer, typename Start, typename Read>
void request(sigc::slot<void(Answer)> done, Start start, Read read) {
    engine().post([reply = calledOnMainThread(std::move(done)), start, read] {
        // `start` holds the records that the request was made with.
        engine().follow(start, [reply, start, read](CallbackType, Handle handle) {
            reply(read(handle, engine().own(handle)));
            return true;
        });
    });
}

Books booksOf(const bs::dll::SearchResult* result, const HandleOwner& owner) {
    return copyOfList(result ? result->books : nullptr, owner);
}

/// What the bookshelf thread knows about something that can be aborted.
struct Transfer {
    Handle handle;
    HandleOwner owner;
    bool aborted = false;

    Handle begin(Handle started) {
        owner = engine().own(started);
        return handle = started;
    }
};

LQBookShelfModule::Abort aborterOf(std::shared_ptr<Transfer> transfer, void (*abort)(Handle)) {
    return [transfer, abort] {
        engine().post([transfer, abort] {
            transfer->aborted = true;
            abort(transfer->handle);
        });
    };
}

template <typename Download>
DownloadEvent eventOf(const Download* download) {
    return download ? DownloadEvent{download->state, download->progress, textOrEmpty(download->message)}
                    : DownloadEvent{};
}

void downloadFirstLocation(MagazinePtr magazine, Handle info, std::shared_ptr<Transfer> transfer,
                           std::function<void(DownloadEvent)> report) {
    const HandleOwner infoOwner = engine().own(info);
    const bs::dll::Issue* issue = bs_getIssueInfoResult(info);
    if (transfer->aborted || !issue || !issue->locations)
        return report({transfer->aborted ? DownloadState::Aborted : DownloadState::Failed});

    const auto download = std::make_shared<bs::dll::IssueDownload*>();
    const auto start = [&] {
        *download = bs_downloadIssue(magazine->record.get(), issue, issue->locations);
        return transfer->begin(*download ? (*download)->handle : Handle{});
    };
    engine().follow(start, [magazine, infoOwner, transfer, download, report](CallbackType, Handle) {
        DownloadEvent event = eventOf(*download);
        if (event.state == DownloadState::Complete) {
            bs::dll::Location* stored = (*download)->storedLocation;
            event.stored = copyOf(stored ? *stored : *(*download)->location, transfer->owner);
            event.stored.exists = true;
            if (const char* path = (*download)->storedPath)
                event.stored.url = path;
        }
        report(event);
        return event.isLast();
    });
}

/// Deletes the book's local copies from `index` on, one after the other.
void deleteCopies(BookPtr book, std::size_t index, Handle (*remove)(const bs::dll::Location*), bool deletedAll,
                  std::function<void(bool)> done) {
    // A copy whose file went missing is still one to take off the shelf; a location elsewhere is none.
    const auto isCopyHere = [](const Location& location) { return location.exists || location.url.starts_with('/'); };
    while (index < book->locations.size() && !isCopyHere(book->locations[index]))
        ++index;
    if (index == book->locations.size())
        return done(deletedAll);
    engine().follow([&] { return remove(book->locations[index].record.get()); },
                    [=](CallbackType type, Handle handle) {
                        engine().own(handle);
                        deleteCopies(book, index + 1, remove, deletedAll && type == CallbackType::BookDeleted, done);
                        return true;
                    });
}

} // namespace

void LQBookShelfModule::setUserID(const std::string& userId, Completion<> done) {
    engine().post([userId, reply = calledOnMainThread(std::move(done))] {
        bs_setUserId(userId.c_str());
        reply();
    });
}

void LQBookShelfModule::loginWithContentProvider(LibraryPtr library, const std::string& user,
                                                 const std::string& password, bool remember) {
    engine().post([=, this, failure = failureToStartLogin()] {
        if (!bs_login(library->record.get(), user.c_str(), password.c_str(), remember))
            postToMainThread([this, failure] { loginSignal(failure); });
    });
}

void LQBookShelfModule::loginCached(LibraryPtr library) {
    engine().post([library, this, failure = failureToStartLogin()] {
        if (!bs_loginCached(library->record.get()))
            postToMainThread([this, failure] { loginSignal(failure); });
    });
}

LoginFailure LQBookShelfModule::failureToStartLogin() const {
    // Offline the engine starts no login, and the library has not been asked. Online, it had nothing to sign in with.
    if (!engineIsOnline_)
        return {LocalizedString("general-connection_issue_msg"), false};
    return {};
}

void LQBookShelfModule::logout(LibraryPtr library, Completion<bool> done) {
    const auto replace = [this, done](LibraryPtr signedOut) {
        for (Libraries* list : {&bookLibraries_, &magazineContents_})
            std::ranges::replace_if(
                *list, [&](const LibraryPtr& old) { return signedOut && old->id == signedOut->id; }, signedOut);
        done(signedOut != nullptr);
    };
    call<LibraryPtr>(replace, [library] {
        return bs_login(library->record.get(), nullptr, nullptr, false) ? copyOf(*library->record, library->record)
                                                                        : nullptr;
    });
}

unsigned LQBookShelfModule::getUpdatedCategories(LibraryPtr library, const std::string& menuId,
                                                 Completion<const std::optional<Category>&, const std::string&> done) {
    std::exchange(categoriesAsked_, std::move(done))(std::nullopt, {});
    const unsigned request = ++menuRequest_;
    engine().post([=, this] {
        // The engine asks the reader nothing more for a request that this one overtakes, and sends nothing for it.
        letGoOfMenu();
        const auto start = [&] {
            return menuAwaited_ = bs_getUpdatedCategories(library->record.get(), menuId.c_str());
        };
        // A menu that asks a question comes under this handle too, once it has been answered.
        engine().follow(start, [this, request](CallbackType, Handle handle) {
            if (handle.id == menuAwaited_.id)
                menuAwaited_ = {};
            deliverMenu(request, handle);
            return true;
        });
    });
    return request;
}

void LQBookShelfModule::abandonMenu(unsigned request) {
    if (request != menuRequest_)
        return;
    ++menuRequest_;
    categoriesAsked_ = {};
    engine().post([this] { letGoOfMenu(); });
}

void LQBookShelfModule::letGoOfMenu() {
    if (const Handle awaited = std::exchange(menuAwaited_, {})) {
        engine().unfollow(awaited);
        bs_releaseHandle(awaited);
    }
}

void LQBookShelfModule::deliverMenu(unsigned request, Handle handle) {
    const HandleOwner owner = engine().own(handle);
    bs::dll::Category* menu = handle ? bs_getUpdatedCategoriesResult(handle) : nullptr;
    const char* failure = handle ? bs_getRequestFailure(handle) : nullptr;
    postToMainThread([this, request, copy = menu ? std::optional(copyOf(*menu, owner)) : std::nullopt,
                      why = std::string(failure ? failure : "")] {
        if (request == menuRequest_)
            std::exchange(categoriesAsked_, {})(copy, why);
    });
}

void LQBookShelfModule::makeSearchWithQuery(const SearchQuery& query, Completion<const SearchPage&> done) {
    const auto start = [query, online = engineIsOnline_] {
        const bs::dll::SearchQuery record{query.library->record.get(), query.categoryFilter.c_str(),
                                          query.searchString.c_str(), query.advSearchFilter.c_str(), query.pageNum};
        return online ? bs_search(&record) : Handle{};
    };
    request(std::move(done), start, [](Handle handle, const HandleOwner& owner) {
        if (!handle)
            return SearchPage{};
        // The engine numbers the page of a search that it had to give up -1, also after the time-out.
        constexpr int givenUp = -1;
        const bs::dll::SearchResult* result = bs_getSearchResult(handle);
        const bool timedOut = bs_getRequestTimedOut(handle);
        const bool failed = !timedOut && result && (result->pageNum == givenUp || result->message);
        return SearchPage{booksOf(result, owner), true, timedOut, failed,
                          result && result->message ? result->message : ""};
    });
}

void LQBookShelfModule::getDetailInformationAboutBookL(BookPtr book, Completion<BookPtr> done) {
    request(
        std::move(done), [book] { return bs_getBookInfo(book->record->handle); },
        [](Handle handle, const HandleOwner& owner) {
            bs::dll::Book* details = bs_getBookInfoResult(handle);
            return details ? copyOf(*details, owner) : nullptr;
        });
}

void LQBookShelfModule::doBookActions(BookPtr book, bs::dll::BookAction action,
                                      Completion<const BookActionResult&> done) {
    request(
        std::move(done), [book, action] { return bs_doBookAction(book->record->handle, action); },
        [action](Handle handle, const HandleOwner&) {
            constexpr int carriedOut = 1;
            const bs::dll::BookActionResult* result = bs_getBookActionResult(handle);
            return result
                       ? BookActionResult{result->action, result->followUp == carriedOut, textOrEmpty(result->message)}
                       : BookActionResult{action};
        });
}

LQBookShelfModule::Abort LQBookShelfModule::downloadBook(BookPtr book, const Location& location,
                                                         Completion<const DownloadEvent&> changed) {
    const auto transfer = std::make_shared<Transfer>();
    engine().post([=, report = calledOnMainThread(std::move(changed))] {
        engine().follow([&] { return transfer->begin(bs_download(book->record->handle, location.record.get())); },
                        [book, transfer, report](CallbackType, Handle handle) {
                            const bs::dll::BookDownload* download = bs_getBookDownload(handle);
                            DownloadEvent event = eventOf(download);
                            if (event.state == DownloadState::Complete)
                                event.book = copyOf(*download->book.load(), transfer->owner);
                            report(event);
                            return event.isLast();
                        });
    });
    return aborterOf(transfer, bs_abortDownload);
}

void LQBookShelfModule::fetchLocalBooks(Completion<> done) {
    const auto keep = [this, done](const Books& books) {
        localBooks_ = books;
        done();
    };
    call<const Books&>(keep, [] {
        Books books;
        for (bs::dll::SearchQuery query;; ++query.pageNum) {
            const Handle handle = bs_getLocalBooks(&query);
            const Books page = booksOf(bs_getLocalBooksResult(handle), engine().own(handle));
            books.insert(books.end(), page.begin(), page.end());
            if (page.size() != bs::dll::localPageSize)
                return books;
        }
    });
}

Books LQBookShelfModule::getImportedBooks() const {
    Books books = localBooks_;
    std::erase_if(books, [](const BookPtr& book) { return book->contentProviderId != importedBooksProvider; });
    return books;
}

BookPtr LQBookShelfModule::bookAlreadyExists(const std::string& md5) const {
    const auto found =
        std::ranges::find(localBooks_, md5, [](const BookPtr& book) { return book->meta.value("import_md5"); });
    return md5.empty() || found == localBooks_.end() ? nullptr : *found;
}

void LQBookShelfModule::getLastReadBookWithCallback(Completion<BookPtr> done) {
    call(std::move(done), [] {
        const bs::dll::BookHandle* last = bs_getLastRead();
        return last && last->book ? copyOf(*last->book, engine().own(last->handle)) : nullptr;
    });
}

void LQBookShelfModule::makeSearchPath(const std::filesystem::path& path, Completion<const Books&> done) {
    constexpr unsigned folderLevels = 2;
    request(
        std::move(done), [path] { return bs_searchPath(path.c_str(), folderLevels); },
        [](Handle handle, const HandleOwner& owner) { return booksOf(bs_getSearchResult(handle), owner); });
}

LQBookShelfModule::Abort LQBookShelfModule::importBook(BookPtr book, Completion<bool> done) {
    const auto transfer = std::make_shared<Transfer>();
    engine().post([=, reply = calledOnMainThread(std::move(done))] {
        const auto progress = std::make_shared<bs::dll::BookImportProgress*>();
        const auto start = [&] {
            *progress = bs_importBook(book->record.get(), book->record->locations);
            return transfer->begin(*progress ? (*progress)->handle : Handle{});
        };
        engine().follow(start, [book, transfer, progress, reply](CallbackType, Handle) {
            using enum bs::dll::ImportStatus;
            const auto status = *progress ? (*progress)->status.load() : Failed;
            if (status < Added)
                return false;
            reply(status == Added);
            return true;
        });
    });
    return aborterOf(transfer, bs_abortImport);
}

void LQBookShelfModule::removeBook(BookPtr book, Removal removal, Completion<bool> done) {
    // A loan that names no return command can only go back by the library's book action.
    if (removal == Removal::ReturnOnly && book->meta.value("requiresReturn") != "true")
        return doBookActions(book, bs::dll::Action_Return,
                             [done](const BookActionResult& result) { done(result.done); });
    engine().post([=, reply = calledOnMainThread(std::move(done))] {
        if (removal == Removal::ReturnOnly)
            reply(bs_returnBook(book->record->handle));
        else
            deleteCopies(book, 0, removal == Removal::DeleteOnly ? bs_deleteBookNoReturn : bs_deleteBook, true, reply);
    });
}

void LQBookShelfModule::updateLastRead(const std::string& bookId) {
    engine().post([bookId] { bs_updateLastRead(bookId.c_str()); });
}

void LQBookShelfModule::setBookMeta(const std::string& bookId, const std::string& name, const std::string& value) {
    engine().post([=] { bs_setBookMetaNvp(bookId.c_str(), name.c_str(), value.c_str()); });
}

template <typename Record>
void LQBookShelfModule::logBookOpened(std::shared_ptr<Record> record, bool loaded, const std::string& mimeType,
                                      int milliseconds, bool screenReader) {
    using enum bs::dll::OpenOutcome;
    engine().post([=] {
        bs_logBookOpened(record->handle, loaded ? Opened : Failed, mimeType.c_str(), milliseconds, screenReader);
    });
}

template void LQBookShelfModule::logBookOpened(std::shared_ptr<bs::dll::Book>, bool, const std::string&, int, bool);
template void LQBookShelfModule::logBookOpened(std::shared_ptr<bs::dll::Magazine>, bool, const std::string&, int, bool);

void LQBookShelfModule::getUserNewspapers(bool storedOnly) {
    const auto keep = [this](const std::optional<Magazines>& magazines) {
        userMagazines_ = magazines.value_or(userMagazines_);
        userMagazinesSignal();
    };
    request<const std::optional<Magazines>&>(
        keep, [storedOnly] { return bs_getSubscribedMagazines(storedOnly); },
        [](Handle handle, const HandleOwner& owner) {
            return handle ? std::optional(copyOfList(bs_getMagazinesResult(handle), owner)) : std::nullopt;
        });
}

void LQBookShelfModule::getMagazinesForContent(LibraryPtr library, const Category& category,
                                               Completion<const Magazines&> done) {
    request<const Magazines&>(
        [this, done](const Magazines& offered) { done(getLibraryMagazinesWithout(offered, userMagazines_)); },
        [library, record = category.record] { return bs_getMagazines(library->record.get(), record.get()); },
        [](Handle handle, const HandleOwner& owner) { return copyOfList(bs_getMagazinesResult(handle), owner); });
}

void LQBookShelfModule::subscribeMagazine(MagazinePtr magazine, Completion<bool> done) {
    call(std::move(done), [magazine] { return bs_subscribe(magazine->record.get()); });
}

void LQBookShelfModule::unsubsribeMagazine(MagazinePtr magazine, Completion<bool> done) {
    call(std::move(done), [magazine] { return bs_unsubscribe(magazine->record.get()); });
    getUserNewspapers(false);
}

LQBookShelfModule::Abort LQBookShelfModule::downloadIssue(const Issue& issue, MagazinePtr magazine,
                                                          Completion<const DownloadEvent&> changed) {
    const auto transfer = std::make_shared<Transfer>();
    engine().post([=, record = issue.record, report = calledOnMainThread(std::move(changed))] {
        engine().follow([&] { return bs_getIssueInfo(magazine->record.get(), record.get()); },
                        [magazine, record, transfer, report](CallbackType, Handle info) {
                            downloadFirstLocation(magazine, info, transfer, report);
                            return true;
                        });
    });
    return aborterOf(transfer, bs_abortDownload);
}

void LQBookShelfModule::logReadIssue(const Issue& issue, MagazinePtr magazine) {
    engine().post([magazine, record = issue.record] { bs_logReadIssue(magazine->record.get(), record.get()); });
}

} // namespace lq
