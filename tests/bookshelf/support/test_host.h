/// A host for the bookshelf engine, as the application is one: it gives the engine a thread and drives it through the
/// flat functions alone. Each step blocks the test's thread until the engine has answered, and throws when it never
/// does.
///
///     test::TestHost host;
///     host.addProvider({.id = "shelf", .implementationId = "external/opds2", .url = server.url("/feed")});
///     host.start();
///     const bs::dll::Book* book = host.search("shelf", "emma")->books;
///     EXPECT_EQ(host.download(*book)->state, bs::dll::DownloadState::Complete);
///
/// Records stay readable until the engine stops, because nothing is released unless the test does it.
#pragma once

#include "support/folders.h"
#include "support/http_server.h"

#include <bookshelf/bookshelf.h>

#include <deque>

namespace test {

/// The items of one of the engine's linked lists.
template <class Record>
std::vector<Record*> itemsOf(Record* first) {
    std::vector<Record*> items;
    for (; first; first = first->next)
        items.push_back(first);
    return items;
}

/// The first value of that name in a list of pairs; empty when there is none.
template <class Pair>
std::string valueOf(const Pair* first, std::string_view name) {
    for (; first; first = first->next) {
        if (first->name == name)
            return first->value;
    }
    return {};
}

class TestHost {
public:
    using CallbackType = bs::dll::CallbackType;
    using Handle = bs::dll::Handle;

    /// An entry of the provider list.
    struct Provider {
        std::string id;
        std::string implementationId;
        std::string url = {};
        std::string type = "book";
        /// The root category, in JSON.
        std::string categories = "{}";
    };

    struct Event {
        CallbackType type;
        Handle handle;
    };

    /// What the engine showed to the reader.
    struct Shown {
        bs::dll::MessageKind kind;
        std::string title;
        std::string text;
        std::vector<std::string> paramNames;
    };

    /// The engine's folders are made in `home`, by default a temporary one.
    explicit TestHost(const std::filesystem::path& home = {});
    ~TestHost();

    /// Before `start`. Without any, the engine has no service and no provider list.
    void addProvider(const Provider& provider);

    /// Returns once the provider list has loaded or failed, and says which.
    CallbackType start();
    void stop();
    CallbackType restart();

    /// "books", "Downloads", "Magazines" or "tmp", as it is named for the user of `params`.
    std::filesystem::path folder(const std::string& name) const;

    /// Runs `function` on the engine's thread.
    template <class Function>
    auto call(Function function) {
        if constexpr (std::is_void_v<std::invoke_result_t<Function>>) {
            run(function);
        } else {
            std::invoke_result_t<Function> result{};
            run([&] { result = function(); });
            return result;
        }
    }

    /// Takes the oldest callback of one of the types that has not been taken, for `handle` if one is given.
    Event await(std::initializer_list<CallbackType> types, Handle handle = {});
    /// Starts a request on the engine's thread, and awaits its callback.
    Event request(const std::function<Handle()>& start, std::initializer_list<CallbackType> types);
    /// Waits for a condition that a callback announces.
    void awaitThat(const std::function<bool()>& condition);
    std::vector<Shown> shown() const;

    /// From the latest provider list.
    std::vector<bs::dll::ContentProvider*> providers();
    bs::dll::ContentProvider* provider(const std::string& id);

    bool login(const std::string& providerId, const char* user, const char* password, bool remember = false);
    bool loginCached(const std::string& providerId);
    /// Null when the menu did not come; then `failure`, if given, gets why (`bs_getRequestFailure`).
    bs::dll::Category* categories(const std::string& providerId, const char* menuId, std::string* failure = nullptr);
    bs::dll::SearchResult* search(const std::string& providerId, const char* text, const char* filter = "",
                                  int page = 1);
    bs::dll::Book* bookInfo(const bs::dll::Book& book);
    bs::dll::BookActionResult* bookAction(const bs::dll::Book& book, int action);
    /// Of the book's first location, unless one is given. Returns when it has ended, and null when it does not start.
    bs::dll::BookDownload* download(const bs::dll::Book& book, bs::dll::Location* location = nullptr);
    bs::dll::DownloadState endOf(const std::atomic<bs::dll::DownloadState>& state);

    std::vector<bs::dll::Book*> localBooks();
    std::vector<bs::dll::Book*> scan(const std::filesystem::path& path, unsigned depth = 2);
    bs::dll::ImportStatus import(const bs::dll::Book& book);
    bool deleteBook(const bs::dll::Location& location);

    std::vector<bs::dll::Magazine*> magazines(const std::string& providerId, const char* filter = "");
    std::vector<bs::dll::Magazine*> subscribedMagazines(bool storedOnly);
    bs::dll::Issue* issueInfo(const bs::dll::Magazine& magazine, const bs::dll::Issue& issue);
    /// Fetches the issue's details, and then its first location. Null when that does not start.
    bs::dll::IssueDownload* downloadIssue(const bs::dll::Magazine& magazine, const bs::dll::Issue& issue);

    /// Read by `start`, which fills in the folders and the callback.
    bs::dll::InitParams params{
        .flags = 0x9FD, .searchTimeout = 60'000, .bookInfoTimeout = 60'000, .loginTimeout = 60'000};
    /// These run on the engine's thread: when the provider services have been made and cannot have their list yet, at
    /// the end of every callback, and to answer a message.
    std::function<void()> onServicesStarted;
    std::function<bs::dll::CbResult(Event)> onCallback;
    std::function<void(bs::dll::Message&)> onMessage;
    /// The bookshelf web service.
    HttpServer service;
    /// Read by `start`: the service's address as the engine is given it, by default that of `service`.
    std::string serviceUrl;
    bool allowPlainHttp = true;

private:
    static bs::dll::CbResult receive(CallbackType type, Handle handle);
    void run(std::function<void()> function);
    bool awaitLogin(const std::function<bool()>& start);

    TempFolder temporary_;
    std::filesystem::path home_;
    std::string providerList_;
    std::thread engine_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> events_;
    std::vector<Shown> shown_;
    Handle providerListHandle_;
    int listsToServe_ = 0;
};

} // namespace test
