#include "bookshelf/providers/support/sample_providers.h"
#include "support/folders.h"
#include "support/open_watch.h"

#include <ust/load.h>

namespace {

using namespace bs::dll;
using test::HttpReply;
using test::HttpRequest;
using test::itemsOf;
using test::valueOf;
using testing::HasSubstr;

/// What a network or a service gives in place of a list: a status that says it is away, a login page of the network's,
/// a body that breaks off, and JSON that is no answer of the service's.
std::vector<HttpReply> standInsFor(const std::string& list) {
    return {HttpReply::withStatus(503, "<html><body>Back soon</body></html>"),
            HttpReply{"<html><body>Guest Wi-Fi: accept the terms</body></html>"},
            HttpReply{.body = list, .cutAfter = list.size() / 2}, HttpReply{R"({"status": "maintenance"})"}};
}

/// The engine numbers the page of a search that it could not carry out -1.
bool failed(const SearchResult* page) {
    return page && page->pageNum == -1 && !page->books;
}

class Libraries : public test::SampleProviders {
protected:
    Libraries() {
        bs_setDeploymentValue("l2l_site_url", server.url().c_str());
        serveCatalogueSignIn();
        server.on("GET", "/book.epub", HttpReply{smallEpub()});
        serve("GET", "/find", R"({"publications": [{
            "metadata": {"title": "Emma", "author": [{"name": "Anna"}, "x", {"name": "Berg"}], "isbn": "978/2"},
            "images": [],
            "links": [{"rel": "self", "href": "emma"},
                      {"rel": "http://opds-spec.org/acquisition", "href": "a.pdf", "type": "application/pdf", "x-download-size-in-bytes": "7"},
                      {"rel": "http://opds-spec.org/acquisition", "href": "a.xyz", "type": "unknown/type"},
                      {"rel": "http://opds-spec.org/acquisition/borrow", "href": "book.epub", "type": "application/epub+zip"}]}, {}]})");
        start("cloud_opds");
    }
};

TEST_F(Libraries, OpdsGoesFromSignInToAnOpenBook) {
    serve("GET", "/emma", R"({"groups": [{"publications": [{"metadata": {"narrator": {"name": "Nina"}}}]}]})");
    serve("PUT", "/opds2/978/2", "");
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));
    EXPECT_EQ(server.requests("/public").at(0).header("Authorization"), "");
    EXPECT_EQ(server.requests("/").at(0).header("Authorization"), "Bearer token");

    const auto books = itemsOf(host.search("opds2", "a & b", "Sfind")->books);
    EXPECT_EQ(server.requests("/find").at(0).query, "page=0&size=10&q=a%20%26%20b");
    ASSERT_EQ(books.size(), 2);
    const Book& book = *books[0];
    EXPECT_STREQ(book.author, "Anna Berg");
    EXPECT_STREQ(book.thumbnailUrl, "");
    const auto locations = itemsOf(book.locations);
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(locations[0]->size, 7);
    EXPECT_EQ(locations[1]->size, 0);

    EXPECT_EQ(valueOf(host.bookInfo(book)->metaNvp, "X-narrator"), "Nina");
    EXPECT_EQ(host.bookAction(book, Action_Borrow)->followUp, 1);
    EXPECT_TRUE(downloadsAndOpens(book, locations[1]));
    EXPECT_EQ(server.requests("/book.epub").at(0).header("Authorization"), "Bearer token");

    logout("opds2");
    EXPECT_FALSE(host.login("opds2", "anyone", "anything"));
    host.search("opds2", "", "Xfind");
    EXPECT_EQ(server.requests("/find").at(1).header("Authorization"), "");
}

TEST_F(Libraries, AnOpdsListThatTheCatalogueDidNotGiveFails) {
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));
    for (const HttpReply& standIn : standInsFor(R"({"publications": [{"metadata": {"title": "Emma"}}]})")) {
        server.on("GET", "/find", standIn);
        EXPECT_TRUE(failed(host.search("opds2", "emma", "Sfind"))) << standIn.body;
    }
    serve("GET", "/find", R"({"metadata": {"title": "Found"}, "publications": []})");
    const SearchResult* empty = host.search("opds2", "emma", "Sfind");
    EXPECT_FALSE(failed(empty));
    EXPECT_EQ(empty->books, nullptr);
}

// A request that the catalogue answers by turning the token down has found the reader signed out: the catalogue is
// signed out, and the host has the list that says so before the request fails. No other answer signs anything out.
TEST_F(Libraries, AnOpdsRequestWhoseTokenIsTurnedDownSignsTheCatalogueOut) {
    serve("GET", "/emma", R"({"groups": []})");
    serve("PUT", "/opds2/978/2", "");
    serve("GET", "/menu", R"({"groups": []})");
    HttpReply refused = HttpReply::withStatus(401);
    refused.headers.emplace_back("WWW-Authenticate", R"(Bearer error="invalid_token")");
    HttpReply forbidden = HttpReply::withStatus(403);
    forbidden.headers.emplace_back("WWW-Authenticate", R"(Bearer error="insufficient_scope")");
    // A service away, a thing it has not, a request that it refuses as such, and a quota of requests reached.
    const HttpReply others[] = {
        HttpReply::withStatus(503), HttpReply::withStatus(404), HttpReply::withStatus(403),
        HttpReply::withStatus(403,
                              R"({"error": {"errors": [{"domain": "usageLimits", "reason": "rateLimitExceeded"}]}})")};
    ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));
    const auto books = itemsOf(host.search("opds2", "", "Sfind")->books);
    ASSERT_FALSE(books.empty());
    const std::pair<std::string, std::string> requests[] = {
        {"GET", "/menu"}, {"GET", "/emma"}, {"PUT", "/opds2/978/2"}, {"GET", "/find"}};
    for (const auto& [method, path] : requests) {
        for (const HttpReply& refusal : {refused, forbidden}) {
            SCOPED_TRACE(path + ' ' + std::to_string(refusal.status));
            ASSERT_TRUE(host.login("opds2", "**SET_TOKEN**", "token"));
            const auto ask = [&, path = path] {
                if (path == "/menu")
                    host.categories("opds2", "Xmenu");
                else if (path == "/emma")
                    host.bookInfo(*books[0]);
                else if (path == "/find")
                    host.search("opds2", "", "Sfind");
                else
                    host.bookAction(*books[0], Action_Borrow);
            };
            for (const HttpReply& other : others) {
                server.on(method, path, other);
                ask();
                EXPECT_EQ(host.provider("opds2")->loginStatus, LoginStatus::SignedIn) << other.status << other.body;
            }
            server.on(method, path, refusal);
            ask();
            EXPECT_EQ(host.provider("opds2")->loginStatus, LoginStatus::SignedOut);
            EXPECT_EQ(server.requests(path).back().header("Authorization"), "Bearer token");
        }
    }
}

TEST_F(Libraries, AnL2LSearchOrLevelThatTheServiceDidNotGiveFails) {
    std::map<std::string, HttpReply> answers = {
        {"do_login", HttpReply{R"({"PHPSESSID": "session"})"}},
        {"get_browse_categories", HttpReply{R"({"browse_categories": {"categories": [{"id": "5", "level": 1}]}})"}},
        {"do_simple_search", HttpReply{R"({"search_results": {"rows": [], "count": 0}})"}}};
    const std::string script = "/api/api_actions.php";
    server.on("POST", script, [&](const HttpRequest& request) { return answers.at(request.field("action")); });
    ASSERT_TRUE(host.login("l2l", "ann", "secret"));
    const SearchResult* empty = host.search("l2l", "owls");
    EXPECT_FALSE(failed(empty));
    EXPECT_EQ(empty->books, nullptr);
    ASSERT_NE(host.categories("l2l", "default"), nullptr);

    for (const HttpReply& standIn : standInsFor(R"({"search_results": {"rows": [{"title": "Owls"}]}})")) {
        answers["do_simple_search"] = answers["get_browse_categories"] = standIn;
        EXPECT_TRUE(failed(host.search("l2l", "owls"))) << standIn.body;
        EXPECT_EQ(host.categories("l2l", "default"), nullptr) << standIn.body;
    }
}

TEST_F(Libraries, EoleKeepsItsTokenHiddenAndOnlyUntilLogout) {
    serve("GET", "/device/code", R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}})");
    serve("GET", "/device/verify", R"({"auth_uri": "x"})");
    serve("POST", "/device/oauth", R"({"access": "TRUE"})");
    serve("GET", "/device/token", R"({"access": "TRUE"})");
    serve("GET", "/my_list", "{}");
    test::writeFile(host.folder("books") / "eoleToken.txt", "somebody else's");
    EXPECT_FALSE(host.login("eole", "ab?", "a&b"));

    serve("GET", "/device/token", R"({"access": "TRUE", "token_access": "granted"})");
    ASSERT_TRUE(host.login("eole", "ab?", "a&b"));
    const HttpRequest authorisation = server.requests("/device/oauth").at(1);
    EXPECT_EQ(authorisation.query, "user_code=U&device_code=D&client_id=YWI%2F");
    EXPECT_EQ(authorisation.field("password"), "a&b");
    const auto tokenFile = host.folder("books") / "eoleTokenYWI_.txt";
    EXPECT_THAT(test::readFile(tokenFile), testing::Not(HasSubstr("granted")));

    ASSERT_TRUE(host.login("eole", "ab?", "a&b"));
    EXPECT_EQ(server.requests("/my_list").at(0).header("Authorization"), "Bearer granted");
    const Book& book = *host.search("eole", "", "Bfind")->books;
    EXPECT_TRUE(downloadsAndOpens(book, book.locations->next));
    logout("eole");
    EXPECT_FALSE(exists(tokenFile));
}

TEST_F(Libraries, EoleAsksForANewTokenOnlyWhenTheStoredOneIsTurnedDown) {
    serve("GET", "/device/code", R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}})");
    serve("GET", "/device/verify", R"({"auth_uri": "x"})");
    serve("POST", "/device/oauth", R"({"access": "TRUE"})");
    serve("GET", "/device/token", R"({"access": "TRUE", "token_access": "granted"})");
    serve("GET", "/my_list", "{}");
    ASSERT_TRUE(host.login("eole", "ann", "secret"));
    ASSERT_TRUE(host.login("eole", "ann", "secret"));
    ASSERT_EQ(server.requests("/device/code").size(), 1);

    // A stored token met by an outage is kept for the next sign-in.
    for (const HttpReply& outage :
         {HttpReply::withStatus(503), HttpReply{"<html><body>Guest Wi-Fi</body></html>"}, HttpReply{"[]"}}) {
        server.on("GET", "/my_list", outage);
        EXPECT_FALSE(host.login("eole", "ann", "secret")) << outage.body;
    }
    EXPECT_EQ(server.requests("/device/code").size(), 1);

    // An expired token is turned down with a bare status.
    for (const int refusal : {401, 403}) {
        server.on("GET", "/my_list", HttpReply::withStatus(refusal));
        EXPECT_TRUE(host.login("eole", "ann", "secret")) << refusal;
    }
    EXPECT_EQ(server.requests("/device/code").size(), 3);
}

TEST_F(Libraries, EoleForgetsThePasswordForNothingThatItsTokenEndpointSaysOfTheDeviceCode) {
    serve("GET", "/device/code", R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}})");
    serve("GET", "/device/verify", R"({"auth_uri": "x"})");
    serve("POST", "/device/oauth", R"({"access": "TRUE"})");
    serve("GET", "/my_list", "{}");
    HttpReply challenged = HttpReply::withStatus(401, R"({"error": "invalid_client"})");
    challenged.headers = {{"WWW-Authenticate", R"(Bearer error="invalid_client")"}};
    // The password was taken at the step before, so these void the device code alone, and the next sign-in asks for
    // a new one.
    std::size_t deviceCodes = 0;
    for (const HttpReply& answer : {
             HttpReply{R"({"access": "FALSE"})"},
             HttpReply{R"({"access": "FALSE", "error": "expired_token"})"},
             HttpReply::withStatus(401),
             HttpReply::withStatus(403),
             challenged,
             HttpReply::withStatus(400, R"({"error": "invalid_grant"})"),
             HttpReply::withStatus(400, R"({"error": "expired_token"})"),
             HttpReply::withStatus(400, R"({"error": "authorization_pending"})"),
             HttpReply::withStatus(400, R"({"error": "slow_down"})"),
             HttpReply::withStatus(401, "<html><body><h1>Please log in to the network</h1></body></html>"),
             HttpReply::withStatus(429),
         }) {
        server.on("GET", "/device/token", answer);
        EXPECT_FALSE(host.login("eole", "ann", "secret", true)) << answer.status << answer.body;
        EXPECT_THAT(host.shown().back().paramNames, testing::ElementsAre("2")) << answer.status << answer.body;
        EXPECT_EQ(server.requests("/device/code").size(), ++deviceCodes) << answer.status << answer.body;
        // The remembered password is still there for the next sign-in.
        serve("GET", "/device/token", R"({"access": "TRUE", "token_access": "granted"})");
        EXPECT_TRUE(host.loginCached("eole")) << answer.status << answer.body;
        EXPECT_EQ(server.requests("/device/oauth").back().field("password"), "secret");
        logout("eole");
        ++deviceCodes;
    }
    // The service's own word on the password still turns the reader down, and forgets it.
    serve("POST", "/device/oauth", R"({"access": "FALSE"})");
    EXPECT_FALSE(host.login("eole", "ann", "secret", true));
    EXPECT_THAT(host.shown().back().paramNames, testing::Not(testing::ElementsAre("2")));
    EXPECT_FALSE(host.loginCached("eole"));
}

TEST_F(Libraries, L2LBrowsesBuysAndDownloads) {
    const std::map<std::string, std::string> answers = {
        {"do_login", R"({"PHPSESSID": "session"})"},
        {"get_browse_categories",
         R"({"browse_categories": {"categories": [{"id": "13"}, {"id": "5", "level": 1, "label": "Maths"}]}})"},
        {"do_simple_search", R"({"search_results": {"rows": [{"title": "Work", "type": "Epub", "is_work": true},
                                                             {"title": "Sums", "caption_usi": "u1", "type": "epub"}]}})"},
        {"get_download_details",
         R"({"download_details": {"title": "Sums", "type": "Epub", "size": "3000 M", "groups": {"9": "B", "10": "A"},
                                     "description": "<p class=\"a\">One</p> <p class=\"b\">two</p>"}})"},
        {"do_purchase", R"({"download_url": ")" + server.url("/book.epub") + R"("})"}};
    const std::string script = "/api/api_actions.php";
    serve("POST", script, "{}");
    EXPECT_FALSE(host.login("l2l", "ann", "secret"));
    server.on("POST", script,
              [=](const HttpRequest& request) { return HttpReply{answers.at(request.field("action"))}; });
    ASSERT_TRUE(host.login("l2l", "ann", "secret"));

    const auto menu = itemsOf(host.categories("l2l", "default")->children);
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(valueOf(menu[1]->renderInfo, "dynamic_menu_id"), R"({ "id": 5, "level": 1 })");
    EXPECT_EQ(host.search("l2l", "", "unknown")->count, 0);

    const auto found = itemsOf(host.search("l2l", "sums")->books);
    ASSERT_EQ(found.size(), 1);
    const Book& book = *host.bookInfo(*host.bookInfo(*found[0]));
    EXPECT_STREQ(book.description, "One two");
    ASSERT_EQ(itemsOf(book.locations).size(), 2);
    EXPECT_EQ(book.locations->size, INT_MAX);

    host.onMessage = [](Message& question) {
        for (MessageParam* choice : itemsOf(question.params))
            choice->selected = choice == question.params || choice->name == std::string("Confirm");
    };
    EXPECT_TRUE(downloadsAndOpens(book));
    EXPECT_THAT(server.requests(script).back().body,
                testing::EndsWith("&PHPSESSID=session&action=do_purchase&caption_usi=u1&group_id=10"));

    // The reader is told only a sentence that the service meant for them; else the application says it in its words.
    const std::string ownWords = "You have no downloads left this month.";
    const std::string applicationsWords = "The download could not be finished. Please try again later.";
    for (const auto& [purchase, told] : std::vector<std::pair<HttpReply, std::string>>{
             {HttpReply::withStatus(503, "<html><body>Down</body></html>"), applicationsWords},
             {HttpReply{""}, applicationsWords},
             {HttpReply{R"({"download_url": "ht)"}, applicationsWords},
             {HttpReply{"{}"}, applicationsWords},
             {HttpReply{R"({"error": "<b>Fatal error</b> in api.php"})"}, applicationsWords},
             {HttpReply{R"({"error": {"code": 7}})"}, applicationsWords},
             {HttpReply{R"({"error": ")" + ownWords + "\"}"}, ownWords}}) {
        server.on("POST", script, [=](const HttpRequest& request) {
            const std::string action = request.field("action");
            return action == "do_purchase" ? purchase : HttpReply{answers.at(action)};
        });
        const BookDownload* download = host.download(book);
        EXPECT_EQ(download->state, DownloadState::Failed) << purchase.body;
        EXPECT_EQ(std::string(download->message ? download->message.load() : ""), told) << purchase.body;
    }

    // A link of the answer is read against the answer's address; one that leaves the web is never opened.
    const test::TempFolder local;
    const std::filesystem::path privateFile = local.write("private.epub", smallEpub());
    const test::OpenWatch watch(privateFile);
    for (const auto& [link, arrives] :
         {std::pair{std::string("../book.epub"), true}, {"file://" + privateFile.string(), false}}) {
        server.on("POST", script, [=](const HttpRequest& request) {
            const std::string action = request.field("action");
            return HttpReply{action == "do_purchase" ? R"({"download_url": ")" + link + "\"}" : answers.at(action)};
        });
        EXPECT_EQ(downloadsAndOpens(book), arrives) << link;
    }
    EXPECT_EQ(server.requests("/book.epub").size(), 2);
    EXPECT_FALSE(watch.opened());
}

TEST_F(Libraries, TheKioskRendersAnIssueAsOnePage) {
    const std::map<std::string, std::string> answers = {
        {"c=au;u=a%3Bb;p=a9993e364706816aba3e25717850c26c9cd0d89d", "<r><status>0</status></r>"},
        {"c=lp", R"(<r><epaper code="X" name="Daily"/><epaper name="No code"/></r>)"},
        {"c=li;pc=X", R"(<issues code="X"><date>2016-05-02</date></issues>)"},
        {"c=gi;pc=X;d=2016-05-02",
         R"(<section name="A &amp; B"><title>Big <b>news</b></title><content>&lt;p>x&lt;/p></content></section>)"}};
    server.on("GET", "/", [=](const HttpRequest& request) {
        const bool known = answers.contains(request.query);
        return HttpReply{known ? answers.at(request.query) : "<status>refused</status>", 200, {{"Set-Cookie", "id=1"}}};
    });
    EXPECT_FALSE(host.login("kiosk", "a;b", "wrong"));
    ASSERT_TRUE(host.login("kiosk", "a;b", "abc"));
    const auto newspapers = host.magazines("kiosk");
    ASSERT_EQ(newspapers.size(), 1);
    host.call([&] { bs_subscribe(newspapers[0]); });
    const Magazine& daily = *host.subscribedMagazines(false).at(0);
    ASSERT_TRUE(daily.issues);

    const IssueDownload& download = *host.downloadIssue(daily, *daily.issues);
    ASSERT_EQ(download.state, DownloadState::Complete);
    EXPECT_THAT(test::readFile(download.storedPath.load()),
                HasSubstr("<body><h1>A &amp; B</h1><h2>Big news</h2><p>x</p></body>"));
    EXPECT_TRUE(ust_reader_load(download.storedPath, "text/html"));
    EXPECT_EQ(server.requests("/").back().cookie("id"), "1");
}

} // namespace
