#include "bookshelf/providers/support/provider_test_base.h"
#include "core/book_provider.h"
#include "core/content_provider_manager.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/network_manager.h"
#include "support/folders.h"
#include "support/http_server.h"

namespace {

using namespace bs;
using namespace bs::ContentProvider;
using test::HttpReply;
using testing::ElementsAre;

constexpr char listPath[] = "/14/contentprovider/list/0007/9999/reserved/";

class RestProvider : public Implementations::BookProvider {
public:
    RestProvider() { latest = this; }
    ~RestProvider() override { latest = nullptr; }
    static inline RestProvider* latest = nullptr;
    /// Off, the sign-in's request stands for a step that comes before the one with the password, such as a discovery.
    static inline bool sendsCredentials = true;

private:
    /// The service ends a loan later.
    bool bookDeleted(const QString&) override { return false; }
    QNetworkReply* createLoginRequest() override {
        QNetworkReply* reply = httpGet(url + "login");
        return sendsCredentials ? carryingCredentials(reply) : reply;
    }
    bool parseLoginReply(const QByteArray&, QString&) override { return true; }
    QNetworkReply* createCategoriesRequest(const QString& id) override { return httpGet(url + "menu/" + id); }
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString&) override {
        return Category{body};
    }
    QNetworkReply* createSearchRequest(const SearchQuery& query) override {
        return httpGet(url + "search/" + query.searchString + "?api_key=hush");
    }
    bool parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) override {
        result.text = body;
        return true;
    }
    FileDownload* getFileDownload(const Content::Book&, const Content::Location&) override { return nullptr; }
};

class Manager : public test::ProviderTestBase {
protected:
    Manager() {
        Deployment::setValue(Deployment::serviceUrl, server.url().c_str());
        Deployment::setValue(Deployment::allowPlainHttp, "true");
        server.on("GET", listPath,
                  HttpReply{R"([
            {"content_provider_info": {"name": "Fred", "cpid": "bard", "iid": "external/nlsbard"}},
            {"content_provider_info": {"name": "Émile", "cpid": "rest", "iid": "test/rest", "url": ")" +
                            server.url() + R"("},
             "categories": [{"categories": [
                {"def_name": "Old", "ri": [["category_update_init", "1"], ["category_update_id", "good"]]},
                {"def_name": "Kept", "ri": [["category_update_init", "1"], ["category_update_id", "broken"]]}]}]}])"});
    }

    /// Builds the manager anew, and gives the names of its providers once it has reported.
    QStringList load(bool refresh = false, int loginTimeout = 60'000) {
        reports.clear();
        manager = std::make_unique<ContentProviderManager>(
            1, "Test", 12345, 7, work.path().c_str(), data.path().c_str(), "client", 60'000, 60'000, loginTimeout,
            [this](const QString& line) { log += line; }, false, nullptr);
        manager->registry().add<RestProvider>("test/rest");
        manager->enableAllImplementations();
        manager->loadContentProviders(refresh);
        QObject::connect(manager.get(), &ContentProviderManager::contentProvidersLoaded,
                         [this] { reports.push_back("loaded"); });
        QObject::connect(manager.get(), &ContentProviderManager::contentProvidersLoadFailed,
                         [this] { reports.push_back("failed"); });
        EXPECT_TRUE(waitUntil([&] { return !reports.empty(); }));
        providers.clear();
        manager->listContentProviders(providers, false);
        QStringList names;
        for (const auto& provider : providers)
            names.append(provider->name);
        return names;
    }

    test::HttpServer server;
    QString log;
    std::vector<std::string> reports;
    QList<ContentProviderPtr> providers;
    std::unique_ptr<ContentProviderManager> manager;
};

TEST_F(Manager, TheCacheStandsInForASilentOrAbsentServer) {
    const QStringList names = {"Émile", "Fred"};
    EXPECT_EQ(load(), names);
    EXPECT_EQ(server.requests(listPath).at(0).header("User-Agent"), "Tessellon 0.1.6.282[Test]");

    server.on("GET", listPath, HttpReply::silence());
    EXPECT_EQ(load(), names);
    server.stop();
    resultOf(qts::resolvedFuture(true));
    EXPECT_THAT(reports, ElementsAre("loaded"));
    EXPECT_EQ(load(), names);
}

TEST_F(Manager, ADamagedCacheIsSetAsideAndToldAndTheCopyBeforeItRead) {
    std::vector<std::string> told;
    qts::setFileTroubleReporter([&](const QString& path, lq::saved::Trouble trouble, int) {
        told.push_back(std::filesystem::path(path.toStdString()).filename().string() + " " +
                       std::to_string(int(trouble)));
    });
    const QStringList names = {"Émile", "Fred"};
    ASSERT_EQ(load(), names);
    ASSERT_EQ(load(), names);
    const std::filesystem::path cache = data / "lib.cache";
    ASSERT_TRUE(std::filesystem::exists(cache.string() + ".previous"));
    server.stop();
    // Cut short, emptied, garbage, or a JSON document that is no list.
    for (const std::string& damage : {test::readFile(cache).substr(0, 40), std::string(), std::string(300, '\x8F'),
                                      std::string(R"({"content_provider_info": {}})")}) {
        told.clear();
        test::writeFile(cache, damage);
        EXPECT_EQ(load(), names) << damage;
        ASSERT_EQ(told.size(), 1U) << damage;
        EXPECT_THAT(told[0], testing::StartsWith("lib.cache.damaged")) << damage;
        EXPECT_THAT(told[0], testing::EndsWith(" 1")) << damage;
        EXPECT_FALSE(std::filesystem::exists(cache)) << damage;
        std::filesystem::copy_file(cache.string() + ".previous", cache);
    }
    EXPECT_EQ(test::readFile(data / "lib.cache.damaged"), test::readFile(cache).substr(0, 40));
    // One that a reader wrote has no copy before it: the list is gone, and said so.
    std::filesystem::remove(cache.string() + ".previous");
    test::writeFile(cache, R"([{"content_provider_info": {"name": "Mine"})");
    told.clear();
    EXPECT_THAT(load(), testing::IsEmpty());
    EXPECT_THAT(reports, ElementsAre("failed"));
    EXPECT_THAT(told, ElementsAre("lib.cache.damaged-5 2"));
    qts::setFileTroubleReporter(nullptr);
}

TEST_F(Manager, PlainHttpMustBeAllowed) {
    Deployment::setValue(Deployment::allowPlainHttp, {});
    load();
    EXPECT_THAT(reports, ElementsAre("failed"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Manager, AFailedRefreshKeepsTheListedCategory) {
    server.on("GET", "/menu/good", HttpReply{"New"});
    load(true);
    EXPECT_EQ(providers.at(0)->categories.children.at(0).name, "New");
    EXPECT_EQ(providers.at(0)->categories.children.at(1).name, "Kept");
}

TEST_F(Manager, LoginsEndOnceAndNameTheirProvider) {
    load();
    // Only the answer to the request that carried the password can turn the reader down.
    for (const auto& [carried, http, status] : {std::tuple{true, 401, 1},
                                                {true, 403, -1},
                                                {true, 500, 2},
                                                {false, 401, 2},
                                                {false, 403, 2},
                                                {false, 201, 0},
                                                {true, 201, 0}}) {
        RestProvider::sendsCredentials = carried;
        server.on("GET", "/login", HttpReply::withStatus(http));
        const LoginResult result = resultOf(manager->login("rest", {"ann", "secret"}));
        EXPECT_EQ(result.status, status) << carried << " " << http;
        EXPECT_EQ(result.contentProviderId, "rest");
        EXPECT_EQ(manager->getLoginStatus("rest"), status == 0 ? LoggedIn : LoggedOut);
    }
    const auto overtaken = manager->login("rest", {"ann", "secret"});
    manager->logout("rest");
    EXPECT_TRUE(endsCanceled(overtaken));
    EXPECT_EQ(resultOf(manager->login("bard", {"ann", "secret"})).status, LoginResult::Unsupported);
    EXPECT_EQ(manager->getLoginStatus("rest"), LoggedOut);
    EXPECT_TRUE(manager->login("nobody", {}).isNull());

    load(false, 50);
    server.on("GET", "/login", HttpReply::silence());
    const auto slow = manager->login("rest", {"ann", "secret"});
    EXPECT_TRUE(endsCanceled(slow));
    EXPECT_EQ(slow->result.status, LoginResult::ConnectionTimeout);
}

TEST_F(Manager, RepliesReachTheirOwnRequestAndSecretsStayOutOfTheLog) {
    load();
    const auto gate = std::make_shared<test::Gate>();
    server.on("GET", "/menu/slow", HttpReply{.body = "Slow", .gate = gate});
    server.on("GET", "/menu/fast", HttpReply{"Fast"});
    const auto slow = manager->getCategories("rest", "slow");
    EXPECT_EQ(resultOf(manager->getCategories("rest", "fast")).name, "Fast");
    gate->open();
    EXPECT_EQ(resultOf(slow).name, "Slow");

    server.on("GET", "/search/*", HttpReply{R"({"PHPSESSID": "hush", "title": "Emma"})"});
    const auto replaced = manager->search({"", "first", "", "rest"});
    int ends = 0;
    QObject::connect(replaced.data(), &qts::FutureBase::finished, [&] { ++ends; });
    EXPECT_TRUE(resultOf(manager->search({"", "second", "", "rest"})).text.contains("Emma"));
    EXPECT_TRUE(endsCanceled(replaced));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(log.contains("Emma") && !log.contains("hush")) << log.toStdString();

    // What the service did not answer is no empty list.
    for (const HttpReply& unanswered : {HttpReply{.body = "half a list", .cutAfter = 4}, HttpReply::withStatus(503)}) {
        server.on("GET", "/search/*", unanswered);
        EXPECT_TRUE(endsCanceled(manager->search({"", "cut", "", "rest"}))) << unanswered.status;
        server.on("GET", "/menu/*", unanswered);
        EXPECT_TRUE(endsCanceled(manager->getCategories("rest", "cut"))) << unanswered.status;
    }
}

TEST_F(Manager, AReturnIsRelayedOnceHoweverOftenTheDeletionIsNoticed) {
    load();
    QStringList returned;
    QObject::connect(manager.get(), &ContentProviderManager::bookReturned,
                     [&](const QString& provider, const QString& book) { returned.append(provider + ' ' + book); });
    for (const char* id : {"REST", "rest", "Rest"})
        manager->onBookDeleted(id, "7");
    EXPECT_TRUE(returned.isEmpty());
    emit RestProvider::latest->bookReturned("rest", "7");
    EXPECT_EQ(returned, QStringList({"rest 7"}));
}

TEST_F(Manager, StatisticsReportOnlyListedProviders) {
    load();
    Content::Book book;
    for (const char* provider : {"rest", "rest", "0"}) {
        book.id = provider;
        book.contentProviderId = provider;
        manager->contentStatMap().logOpen(book, {"", "text/plain"}, "ann");
    }
    ASSERT_TRUE(waitUntil([&] { return !server.requests("/14/contentstats/upload/").empty(); }));
    const std::string body = server.requests("/14/contentstats/upload/")[0].body;
    ASSERT_TRUE(body.starts_with("data="));
    const QJsonDocument report = QJsonDocument::fromJson(body.substr(5).c_str());
    EXPECT_EQ(report.array().size(), 1);
    EXPECT_EQ(report[0]["opens"][1]["user_id"], "ann");
    EXPECT_TRUE(report[0]["downloads"].isArray());
}

TEST_F(Manager, TheMinimumBuildIsChecked) {
    server.on("HEAD", "/14/static/min_build.bsc", HttpReply{});
    server.on("GET", "/14/static/min_build.bsc", HttpReply{"300"});
    Service service(299, "Test", 14, 44, 44, "reserved");
    QString failure;
    QObject::connect(&service, &Service::minBuildFailed, [&](int, const QString& text) { failure = text; });
    service.checkMinBuild();
    waitUntil([&] { return !failure.isEmpty(); });
    EXPECT_EQ(failure, "Minbuild was: 300, Application was: 299");
}

TEST_F(Manager, OnlyALastingOutageIsAnnouncedAndOnlyALongOneRebuilds) {
    NetworkManager& network = *NetworkManager::instance();
    network.onlineDelay = 1;
    network.offlineDelay = 1;
    QObject::connect(&network, &NetworkManager::rebootServer, [&] { reports.push_back("reboot"); });
    QObject::connect(&network, &NetworkManager::onlineStateChanged,
                     [&](bool on) { reports.push_back(on ? "on" : "off"); });
    const auto awaitReports = [&](std::size_t count) { waitUntil([&] { return reports.size() >= count; }); };
    NetworkManager::requestUpdate();
    awaitReports(1);
    NetworkManager::reportOnline(true);
    awaitReports(3);
    for (const bool online : {false, true, false})
        NetworkManager::reportOnline(online);
    awaitReports(4);
    EXPECT_THAT(reports, ElementsAre("reboot", "on", "reboot", "off"));
}

} // namespace
