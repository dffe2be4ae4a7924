#include "bookshelf/support/test_host.h"

#include <algorithm>
#include <future>

namespace test {

using namespace bs::dll;

namespace {

constexpr std::chrono::seconds patience{120};

TestHost* runningHost = nullptr;

std::string textOf(const char* text) {
    return text ? text : "";
}

} // namespace

TestHost::TestHost(const std::filesystem::path& home) : home_(home.empty() ? temporary_.path() : home) {}

TestHost::~TestHost() {
    stop();
    service.stop();
}

void TestHost::addProvider(const Provider& provider) {
    providerList_ += providerList_.empty() ? "" : ",";
    providerList_ += R"({"content_provider_info":{"cpid":")" + provider.id + R"(","name":")" + provider.id +
                     R"(","iid":")" + provider.implementationId + R"(","url":")" + provider.url + R"(","type":")" +
                     provider.type + R"("},"categories":[)" + provider.categories + "]}";
    service.on("GET", "/14/contentprovider/list/*", [this](const HttpRequest&) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [this] { return listsToServe_ > 0; });
        --listsToServe_;
        return HttpReply{"[" + providerList_ + "]"};
    });
}

std::filesystem::path TestHost::folder(const std::string& name) const {
    return home_ / (params.userId && name != "books" ? name + '_' + params.userId : name);
}

CallbackType TestHost::start() {
    runningHost = this;
    events_.clear();
    providerListHandle_ = {};
    const std::string address = serviceUrl.empty() ? service.url() : serviceUrl;
    bs_setDeploymentValue("service_url", providerList_.empty() ? "" : address.c_str());
    bs_setDeploymentValue("allow_plain_http", allowPlainHttp ? "true" : "");
    bs_setOnlineStatus(true);
    syncWithServers();
    engine_ = std::thread([start = params, home = home_.string()]() mutable {
        const std::string folders[] = {home + "/books", home + "/Downloads/", home + "/tmp", home + "/Magazines"};
        start.bookDir = folders[0].c_str();
        start.downloadDir = folders[1].c_str();
        start.tempDir = folders[2].c_str();
        start.magazineDir = folders[3].c_str();
        start.callback = receive;
        bs_initialize(&start);
    });
    await({CallbackType::InitComplete});
    return await({CallbackType::ProvidersLoaded, CallbackType::ProvidersFailed}).type;
}

void TestHost::stop() {
    if (!engine_.joinable())
        return;
    bs_shutdown();
    engine_.join();
}

CallbackType TestHost::restart() {
    stop();
    return start();
}

CbResult TestHost::receive(CallbackType type, Handle handle) {
    TestHost& host = *runningHost;
    const bool servicesStarted = type == CallbackType::InitComplete || type == CallbackType::ProvidersRestarted;
    if (servicesStarted && host.onServicesStarted)
        host.onServicesStarted();
    std::optional<Shown> shown;
    if (type == CallbackType::ShowMessage) {
        Message& message = *bs_getMessage(handle);
        shown = {message.kind, textOf(message.title), textOf(message.text), {}};
        for (const MessageParam* param : itemsOf(message.params))
            shown->paramNames.push_back(param->name);
        if (host.onMessage)
            host.onMessage(message);
    }
    {
        const std::lock_guard lock(host.mutex_);
        if (shown)
            host.shown_.push_back(*shown);
        if (handle.type == HandleType::ProviderList)
            host.providerListHandle_ = handle;
        if (servicesStarted)
            ++host.listsToServe_;
        host.events_.push_back({type, handle});
        host.changed_.notify_all();
    }
    return host.onCallback ? host.onCallback({type, handle}) : 0;
}

void TestHost::run(std::function<void()> function) {
    syncWithServers();
    using Task = std::packaged_task<void()>;
    auto task = std::make_unique<Task>(std::move(function));
    auto done = task->get_future();
    if (!bs_runOnEngineThread([](void* owned) { (*std::unique_ptr<Task>(static_cast<Task*>(owned)))(); }, task.get()))
        throw std::runtime_error("The engine does not run");
    task.release();
    done.get();
}

void TestHost::awaitThat(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience, condition))
        throw std::runtime_error("The engine did not answer");
    syncWithServers();
}

TestHost::Event TestHost::await(std::initializer_list<CallbackType> types, Handle handle) {
    Event taken{};
    awaitThat([&] {
        const auto found = std::ranges::find_if(events_, [&](const Event& event) {
            return std::ranges::count(types, event.type) > 0 && (!handle || event.handle == handle);
        });
        if (found == events_.end())
            return false;
        taken = *found;
        events_.erase(found);
        return true;
    });
    return taken;
}

TestHost::Event TestHost::request(const std::function<Handle()>& start, std::initializer_list<CallbackType> types) {
    const Handle handle = call(start);
    if (!handle)
        throw std::runtime_error("The request did not start");
    // A chain of questions ends under the handle of its last request.
    return await(types, handle.type == HandleType::Categories ? Handle() : handle);
}

std::vector<TestHost::Shown> TestHost::shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<ContentProvider*> TestHost::providers() {
    return itemsOf(call([&] { return bs_getContentProviders(providerListHandle_); }));
}

ContentProvider* TestHost::provider(const std::string& id) {
    for (ContentProvider* listed : providers()) {
        if (listed->id == id)
            return listed;
    }
    throw std::runtime_error("No provider " + id);
}

bool TestHost::awaitLogin(const std::function<bool()>& start) {
    return call(start) && await({CallbackType::LoginOk, CallbackType::LoginFailed}).type == CallbackType::LoginOk;
}

bool TestHost::login(const std::string& providerId, const char* user, const char* password, bool remember) {
    return awaitLogin([&, record = provider(providerId)] { return bs_login(record, user, password, remember); });
}

bool TestHost::loginCached(const std::string& providerId) {
    return awaitLogin([record = provider(providerId)] { return bs_loginCached(record); });
}

Category* TestHost::categories(const std::string& providerId, const char* menuId, std::string* failure) {
    const Event ready = request([&, record = provider(providerId)] { return bs_getUpdatedCategories(record, menuId); },
                                {CallbackType::Categories});
    return call([&] {
        if (const char* why = bs_getRequestFailure(ready.handle); failure)
            *failure = why ? why : "";
        return bs_getUpdatedCategoriesResult(ready.handle);
    });
}

SearchResult* TestHost::search(const std::string& providerId, const char* text, const char* filter, int page) {
    const SearchQuery query{provider(providerId), filter, text, "", page};
    const Event ready = request([&] { return bs_search(&query); }, {CallbackType::SearchResult});
    return call([&] { return bs_getSearchResult(ready.handle); });
}

Book* TestHost::bookInfo(const Book& book) {
    const Event ready = request([&] { return bs_getBookInfo(book.handle); }, {CallbackType::BookInfo});
    return call([&] { return bs_getBookInfoResult(ready.handle); });
}

BookActionResult* TestHost::bookAction(const Book& book, int action) {
    const Event ready = request([&] { return bs_doBookAction(book.handle, action); }, {CallbackType::BookAction});
    return call([&] { return bs_getBookActionResult(ready.handle); });
}

DownloadState TestHost::endOf(const std::atomic<DownloadState>& state) {
    awaitThat([&] { return state >= DownloadState::Complete; });
    return state;
}

BookDownload* TestHost::download(const Book& book, Location* location) {
    BookDownload* record =
        bs_getBookDownload(call([&] { return bs_download(book.handle, location ? location : book.locations); }));
    if (record)
        endOf(record->state);
    return record;
}

std::vector<Book*> TestHost::localBooks() {
    return call([] {
        std::vector<Book*> books;
        for (SearchQuery query;; ++query.pageNum) {
            const SearchResult* page = bs_getLocalBooksResult(bs_getLocalBooks(&query));
            std::ranges::copy(itemsOf(page->books), std::back_inserter(books));
            if (page->count < localPageSize)
                return books;
        }
    });
}

std::vector<Book*> TestHost::scan(const std::filesystem::path& path, unsigned depth) {
    const Event ready = request([&] { return bs_searchPath(path.c_str(), depth); }, {CallbackType::SearchResult});
    return itemsOf(call([&] { return bs_getSearchResult(ready.handle)->books; }));
}

ImportStatus TestHost::import(const Book& book) {
    const BookImportProgress* progress = call([&] { return bs_importBook(&book, book.locations); });
    awaitThat([&] { return progress->status >= ImportStatus::Added; });
    return progress->status;
}

bool TestHost::deleteBook(const Location& location) {
    return request([&] { return bs_deleteBook(&location); }, {CallbackType::BookDeleted, CallbackType::DeleteFailed})
               .type == CallbackType::BookDeleted;
}

std::vector<Magazine*> TestHost::magazines(const std::string& providerId, const char* filter) {
    const Category category{.filter = filter};
    const Event ready = request([&, record = provider(providerId)] { return bs_getMagazines(record, &category); },
                                {CallbackType::Magazines});
    return itemsOf(call([&] { return bs_getMagazinesResult(ready.handle); }));
}

std::vector<Magazine*> TestHost::subscribedMagazines(bool storedOnly) {
    const Event ready = request([&] { return bs_getSubscribedMagazines(storedOnly); }, {CallbackType::Magazines});
    return itemsOf(call([&] { return bs_getMagazinesResult(ready.handle); }));
}

Issue* TestHost::issueInfo(const Magazine& magazine, const Issue& issue) {
    const Event ready = request([&] { return bs_getIssueInfo(&magazine, &issue); }, {CallbackType::IssueInfo});
    return call([&] { return bs_getIssueInfoResult(ready.handle); });
}

IssueDownload* TestHost::downloadIssue(const Magazine& magazine, const Issue& issue) {
    const Issue* details = issueInfo(magazine, issue);
    IssueDownload* record = call([&] { return bs_downloadIssue(&magazine, details, details->locations); });
    if (record)
        endOf(record->state);
    return record;
}

} // namespace test
