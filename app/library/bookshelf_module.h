/// The application's one bridge to the bookshelf engine. It belongs to the main thread: requests go to the engine's own
/// thread and return at once, and completions and signals come back on the main thread.
///
/// Every request calls its completion exactly once, also when the engine refuses it. A screen makes its completions
/// with sigc::track_obj, so that they are skipped once it has gone.
#pragma once

#include "library/records.h"

#include <filesystem>
#include <functional>
#include <sigc++/signal.h>

namespace lq {

struct SearchQuery {
    LibraryPtr library;
    std::string categoryFilter;
    std::string searchString;
    std::string advSearchFilter;
    int pageNum = 1;
};

struct SearchPage {
    Books books;
    /// False when offline or refused.
    bool started = false;
    bool timedOut = false;
    /// The library could not carry the search out: it ended, but not by its time-out, with no page.
    bool failed = false;
    /// Why, in the engine's words, when it knows: the library sent more than a catalogue holds, or stopped answering.
    std::string reason = {};

    bool moreMayFollow() const { return books.size() == 10; }
};

struct BookActionResult {
    int action = 0;
    bool done = false;
    std::string message;
};

/// One step of a book's or an issue's download. The last is Complete, Aborted or Failed.
struct DownloadEvent {
    bs::dll::DownloadState state = bs::dll::DownloadState::Failed;
    double progress = 0;
    std::string message;
    /// Once complete: the new local book, or where the issue is stored.
    BookPtr book;
    Location stored;

    bool isLast() const { return state >= bs::dll::DownloadState::Complete; }
};

enum class Removal { DeleteAndReturn, DeleteOnly, ReturnOnly };

/// Why a login did not succeed.
struct LoginFailure {
    /// The library's own words, which may be empty.
    std::string reason;
    /// The library turned the credentials down, and the engine has forgotten those it remembered. Otherwise the library
    /// could not be reached or did not answer in time, which says nothing about the credentials, and they are kept.
    bool refused = true;
};

class LQBookShelfModule {
public:
    template <typename... Answer>
    using Completion = sigc::slot<void(Answer...)>;
    /// Aborts a download, whether or not it has begun. The download then reports Aborted.
    using Abort = std::function<void()>;

    static LQBookShelfModule& instance();

    /// Starts the engine, once for the process. Requests may be made straight away.
    void initLibraryWithLanugageCode(int languageCode);
    void shutDown();
    /// Moves the engine to another reader's settings and folders.
    void setUserID(const std::string& userId, Completion<> done = {});

    static std::filesystem::path getBookDir();
    static std::filesystem::path getTempDir();

    /// Whether the libraries can be reached and there is a list of them.
    bool isOnline() const { return engineIsOnline_ && hasProviderList_ && reachable_; }

    // The libraries.

    /// The provider list was rebuilt, failed or went away, or the reader's choice of libraries changed.
    sigc::signal<void()> updateLibrariesSignal;
    Libraries getUserBookLibraries() const;
    /// The reader's own, then the default ones, then the rest, each by name.
    Libraries getAllBooksLibraries() const;
    const Libraries& getAllMagazines() const { return magazineContents_; }
    /// Null when there is none.
    LibraryPtr getProviderForID(const std::string& id) const;

    /// Ends each login: with no value once the provider list has been reloaded, or else with the failure.
    sigc::signal<void(const std::optional<LoginFailure>& failure)> loginSignal;
    void loginWithContentProvider(LibraryPtr library, const std::string& user, const std::string& password,
                                  bool remember = true);
    void loginCached(LibraryPtr library);
    /// Signs out and forgets the remembered credentials. The library's record is replaced first.
    void logout(LibraryPtr library, Completion<bool> done);

    /// A dynamic menu, or none when the library did not give it, with why in the engine's words when it knows: the
    /// library sent more than a catalogue holds, or stopped answering. A request that a newer one overtakes gets none
    /// at once, and the engine asks the reader no question for it. Returns the request's number, for `abandonMenu`.
    unsigned getUpdatedCategories(LibraryPtr library, const std::string& menuId,
                                  Completion<const std::optional<Category>&, const std::string&> done);
    /// The reader has left the screen that made the request, if it is still the newest: it gets no answer, and the
    /// engine asks no question for it.
    void abandonMenu(unsigned request);
    void makeSearchWithQuery(const SearchQuery& query, Completion<const SearchPage&> done);
    /// Null when there are no details.
    void getDetailInformationAboutBookL(BookPtr book, Completion<BookPtr> done);
    void doBookActions(BookPtr book, bs::dll::BookAction action, Completion<const BookActionResult&> done);
    /// For LQBookDownloadManager, through which the screens download.
    Abort downloadBook(BookPtr book, const Location& location, Completion<const DownloadEvent&> changed);

    /// The list of borrowed books has changed since a screen last fetched it.
    bool dirtyIssuedList = false;

    // The books on this device.

    void fetchLocalBooks(Completion<> done);
    /// As of the last fetch.
    const Books& getLocalBooks() const { return localBooks_; }
    Books getImportedBooks() const;
    /// The local book that was imported from a file with this checksum, or null.
    BookPtr bookAlreadyExists(const std::string& md5) const;
    /// Null when no book has been read.
    void getLastReadBookWithCallback(Completion<BookPtr> done);

    /// The books in a file or a folder.
    void makeSearchPath(const std::filesystem::path& path, Completion<const Books&> done);
    /// Copies a book that makeSearchPath found into the library.
    Abort importBook(BookPtr book, Completion<bool> done);
    /// Asks nothing; see confirmRemovalOf. False when a deletion or the return failed.
    void removeBook(BookPtr book, Removal removal, Completion<bool> done);

    void updateLastRead(const std::string& bookId);
    void setBookMeta(const std::string& bookId, const std::string& name, const std::string& value);
    /// `record` is that of a book or of a magazine.
    template <typename Record>
    void logBookOpened(std::shared_ptr<Record> record, bool loaded, const std::string& mimeType, int milliseconds,
                       bool screenReader);

    // Newspapers and magazines.

    /// The subscriptions have been listed again.
    sigc::signal<void()> userMagazinesSignal;
    /// Unless `storedOnly`, they are first brought up to date. Always followed by userMagazinesSignal.
    void getUserNewspapers(bool storedOnly);
    const Magazines& getUserMagazines() const { return userMagazines_; }
    /// What a category offers, without the reader's subscriptions.
    void getMagazinesForContent(LibraryPtr library, const Category& category, Completion<const Magazines&> done);
    void subscribeMagazine(MagazinePtr magazine, Completion<bool> done);
    /// Lists the subscriptions again afterwards.
    void unsubsribeMagazine(MagazinePtr magazine, Completion<bool> done);
    Abort downloadIssue(const Issue& issue, MagazinePtr magazine, Completion<const DownloadEvent&> changed);
    void logReadIssue(const Issue& issue, MagazinePtr magazine);

private:
    LQBookShelfModule() = default;

    /// On the bookshelf thread.
    void bsCallback(bs::dll::CallbackType type, bs::dll::Handle handle);
    /// On the bookshelf thread: hands the menu to the request that asked for it, if that is still the newest.
    void deliverMenu(unsigned request, bs::dll::Handle handle);
    /// On the bookshelf thread: releases the request for a menu that is awaited, so that the engine goes no further
    /// with it.
    void letGoOfMenu();

    void startMonitoringNetworkConnection();
    void setReachable(bool reachable);
    void loadContentProvider(const Libraries& providers);
    void loseProviderList();
    /// What a login that the engine would not start ends with.
    LoginFailure failureToStartLogin() const;

    bool reachable_ = false;
    bool engineIsOnline_ = false;
    bool hasProviderList_ = false;
    bool sendOnlineStatus_ = false;
    Libraries bookLibraries_;
    Libraries magazineContents_;
    Books localBooks_;
    Magazines userMagazines_;
    /// The newest request for a menu, and what it is answered with.
    unsigned menuRequest_ = 0;
    Completion<const std::optional<Category>&, const std::string&> categoriesAsked_;
    /// On the bookshelf thread: the newest request for a menu, while the engine has yet to answer it.
    bs::dll::Handle menuAwaited_;
};

/// The library as the provider list has it now, or else as given.
LibraryPtr latestRecordOf(const LibraryPtr& library);

} // namespace lq
