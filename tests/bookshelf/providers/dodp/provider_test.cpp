#include "daisy_online_fixture.h"
#include "providers/dodp/protocol/client.h"
#include "support/process_memory.h"

#include <malloc.h>

#include <ranges>

namespace {

using namespace bs::ContentProvider;
using namespace test;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using DaisyOnline = DaisyOnlineTest;

constexpr std::int64_t mib = 1 << 20;

TEST_F(DaisyOnline, LogsOnInThreeStepsAndKeepsSecretsOutOfTheTrace) {
    // A strict service reads a body whose character set it is not told as US-ASCII.
    service.password = "s3cret&<\u00c5sa";
    QString trace;
    traceSink = [&](const QString& line) { trace += line + '\n'; };
    regionCode = 33;
    create("external/dodp", {{"model", "Quill"}, {"preferredUILanguage", "de"}});
    const LoginResult result = logIn();
    EXPECT_EQ(result.status, LoginResult::Success);
    EXPECT_EQ(result.userName + ' ' + result.contentProviderId, "ann library");
    EXPECT_EQ(provider->getLoginStatus(), LoggedIn);

    EXPECT_THAT(service.calls(), ElementsAre("logOn ann", "getServiceAttributes", "setReadingSystemAttributes"));
    const HttpRequest last = service.server.requests().back();
    EXPECT_EQ(last.header("SOAPAction"), "\"/setReadingSystemAttributes\"");
    EXPECT_EQ(last.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_THAT(last.body, AllOf(HasSubstr("<model>Quill<"), HasSubstr("<preferredUILanguage>fr<")));
    EXPECT_THAT(trace.toStdString(),
                AllOf(HasSubstr("DODP cookie: session="), Not(HasSubstr("s3cret")), Not(HasSubstr("ticket"))));
}

TEST_F(DaisyOnline, SaysWhyALogOnFailed) {
    // A fault as a service under maintenance sends it: on 200, with no detail.
    HttpReply unavailable = soap::envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Service temporarily "
                                           "unavailable, please try again later</faultstring></s:Fault>");
    HttpReply refusedWithMore =
        soap::response("logOn", "<logOnResult>false</logOnResult><note xmlns=\"urn:x-agency\">Check your card</note>");
    refusedWithMore.withoutLength = true;
    const std::tuple<std::string, HttpReply, LoginResult::Status> cases[] = {
        {"logOn", soap::result("logOn", false), LoginResult::WrongCredentials},
        {"logOn", refusedWithMore, LoginResult::WrongCredentials},
        // Only the service's no refuses the reader: a fault is its own trouble or the request's, whatever its code,
        // detail or status. So is a step after an accepted log-on.
        {"logOn", soap::fault("invalidParameter"), LoginResult::ConnectionTimeout},
        {"logOn", unavailable, LoginResult::ConnectionTimeout},
        {"logOn", soap::fault("internalServerError"), LoginResult::ConnectionTimeout},
        {"logOn", HttpReply::withStatus(502, "<h1>Bad gateway"), LoginResult::ConnectionTimeout},
        {"logOn", HttpReply::withStatus(200), LoginResult::ConnectionTimeout},
        {"logOn", {"<?xml version='1.0'?><notice>Back at noon</notice>"}, LoginResult::ConnectionTimeout},
        {"logOn", soap::envelope("<notice>Back at noon</notice>"), LoginResult::ConnectionTimeout},
        // An answer that unpacks to gigabytes is stopped at its bound, and is no refusal.
        {"logOn", HttpReply::packedBomb(16 * mib, 256), LoginResult::ConnectionTimeout},
        {"getServiceAttributes", soap::fault("invalidOperation"), LoginResult::ConnectionTimeout},
        {"setReadingSystemAttributes", soap::result("setReadingSystemAttributes", false),
         LoginResult::ConnectionTimeout}};
    create();
    for (const auto& [operation, reply, status] : cases) {
        service.on(operation, reply);
        EXPECT_EQ(logIn().status, status) << reply.body;
        EXPECT_THAT(service.calls().back(), testing::StartsWith(operation));
        EXPECT_EQ(provider->getLoginStatus(), LoggedOut);
        service.restore(operation);
    }
}

TEST_F(DaisyOnline, LoggingOffForgetsTheSessionUnlessANewOneHasBegun) {
    start();
    const auto gate = holdBack("logOff");
    provider->logout();
    EXPECT_EQ(logIn("bob").status, LoginResult::Success);
    gate->open();
    service.addList("new", 1);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(search("new").items.size(), 1);
    EXPECT_EQ(provider->getUserId(), "bob");

    EXPECT_EQ(provider->logout(), LoggedOut);
    ASSERT_TRUE(waitUntil([&] { return provider->getUserId().isEmpty(); }));
    EXPECT_TRUE(endsCanceled(provider->search(query("new"))));
    EXPECT_EQ(service.server.requests().back().header("Cookie"), "");
    EXPECT_EQ(service.calls("logOn").size(), 2u);
}

TEST_F(DaisyOnline, TwoAccountsAtOneAddressKeepTheirOwnSessions) {
    start();
    const auto first = std::move(provider);
    start();
    const auto one = first->search(query("one"));
    const auto two = provider->search(query("two"));
    resultOf(one);
    resultOf(two);
    resultOf(first->search(query("three")));
    EXPECT_EQ(service.server.requests().back().cookie("session"), "ticket-1");
}

TEST_F(DaisyOnline, ReadsLatin1WhereTheProviderSaysSo) {
    start("external/dodp", {{"serverEncoding", "latin1"}});
    service.on("getContentList", soap::contentList("new", 1, {{"1", "Caf\xE9"}}));
    EXPECT_THAT(titlesOf(search("new")), ElementsAre("Café"));
    // Whatever the service labels.
    HttpReply labelled = soap::contentList("new", 1, {{"1", "Caf\xE9 \x93x\x94"}});
    labelled.headers = {{"Content-Type", "text/xml; charset=Shift_JIS"}};
    service.on("getContentList", labelled);
    EXPECT_THAT(titlesOf(search("new")), ElementsAre("Café “x”"));
}

TEST_F(DaisyOnline, ReadsTheEncodingByTheMarkThenTheHeaderThenTheDeclaration) {
    start();
    const auto withLabels = [](HttpReply reply, const std::string& contentType, const std::string& start) {
        reply.headers = {{"Content-Type", contentType}};
        reply.body.insert(0, start);
        return reply;
    };
    const auto declaration = [](const std::string& label) {
        return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>";
    };
    const struct {
        const char* label;
        std::string bytes;
        std::string title;
    } encodings[] = {
        {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},    {"windows-31j", "\x93\xFA\x96\x7B\x87\x40", "日本①"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},       {"GBK", "\xD6\xD0\xCE\xC4", "中文"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},       {"windows-1251", "\xC2\xE0\xF1\xFF", "Вася"},
        {"iso-8859-1", "Caf\xE9 \x93x\x94 \x80", "Café “x” €"},
    };
    for (const auto& [label, bytes, title] : encodings) {
        const HttpReply list = soap::contentList("new", 1, {{"1", bytes}});
        const HttpReply utf8List = soap::contentList("new", 1, {{"1", title}});
        const struct {
            const char* how;
            HttpReply reply;
        } answers[] = {
            {"by the header", withLabels(list, "text/xml; charset=" + std::string(label), "")},
            {"by the header, quoted", withLabels(list, "text/xml; charset=\"" + std::string(label) + '"', "")},
            {"by the declaration", withLabels(list, "text/xml", declaration(label))},
            // A service that converted its text but kept its old declaration.
            {"by both, which differ",
             withLabels(list, "text/xml; Charset=" + std::string(label), declaration("utf-8"))},
            {"by both, which agree", withLabels(list, "text/xml; charset=" + std::string(label), declaration(label))},
            {"by a mark over both",
             withLabels(utf8List, "text/xml; charset=" + std::string(label), "\xEF\xBB\xBF" + declaration(label))},
            {"by neither", withLabels(utf8List, "text/xml", "")},
        };
        for (const auto& [how, reply] : answers) {
            service.on("getContentList", reply);
            EXPECT_THAT(titlesOf(search("new")), ElementsAre(title)) << label << ' ' << how;
        }
    }
}

TEST_F(DaisyOnline, BrowsesPagesAndSearchesByQuestion) {
    start();
    service.addList("new", 23);
    service.addList("hits", 10);
    service.answers["author=Poe"] = soap::listReference("hits");
    service.answers["author=Twain"] = soap::notice("Nothing");

    const SearchResult page = search("new", 3);
    EXPECT_THAT(titlesOf(page), ElementsAre("Book 20", "Book 21", "Book 22"));
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.items[0].contentProviderId, "library");
    EXPECT_NE(page.items[0].id, page.items[1].id);
    EXPECT_EQ(search("author", 1, "Poe").items.size(), 10);
    search("Expired", 4);
    EXPECT_THAT(service.calls("getContentList"), ElementsAre("getContentList new 20 29", "getContentList new 20 22",
                                                             "getContentList hits 0 9", "getContentList Expired 0 -1"));

    EXPECT_TRUE(endsCanceled(provider->search(query("author", 1, "Twain"))));
    EXPECT_TRUE(endsCanceled(provider->search(query("subject", 1, "unknown"))));
    EXPECT_THAT(service.calls("getQuestions"),
                ElementsAre("getQuestions author=Poe", "getQuestions author=Twain", "getQuestions subject=unknown"));
}

// "My loans" merges the lists of loans and of new loans; only the service's own empty list may show as empty.
TEST_F(DaisyOnline, AListThatTheServiceDidNotGiveFailsRatherThanShowEmpty) {
    start();
    service.addList("issued", 2);
    service.addList("new", 0);
    service.answers["author=Poe"] = soap::listReference("new");
    EXPECT_THAT(search("new").items, IsEmpty());
    EXPECT_THAT(search("author", 1, "Poe").items, IsEmpty());
    EXPECT_EQ(search("merge|issued|new").items.size(), 2);

    const auto answerNewWith = [&](const HttpReply& reply) {
        service.on("getContentList", [reply](const HttpRequest& request) -> std::optional<HttpReply> {
            if (DaisyOnlineService::summaryOf(request).starts_with("getContentList new"))
                return reply;
            return std::nullopt;
        });
    };
    // A service that keeps no list of new loans turns it down, which takes none of the loans away.
    answerNewWith(soap::fault("invalidParameter", "No such list"));
    EXPECT_EQ(search("merge|issued|new").items.size(), 2);

    const std::string list = soap::contentList("new", 1, {{"new0", "Book 0"}}).body;
    for (const HttpReply& standIn :
         {HttpReply::withStatus(503, "<html><body>Back soon</body></html>"),
          HttpReply{"<html><body>Guest Wi-Fi: accept the terms</body></html>"},
          HttpReply{.body = list, .cutAfter = list.size() / 2}, HttpReply{""}, soap::fault("internalServerError")}) {
        SCOPED_TRACE(standIn.body);
        answerNewWith(standIn);
        EXPECT_TRUE(endsCanceled(provider->search(query("new"))));
        EXPECT_TRUE(endsCanceled(provider->search(query("author", 1, "Poe"))));
        EXPECT_TRUE(endsCanceled(provider->search(query("merge|issued|new"))));
    }
}

TEST_F(DaisyOnline, ReadsAListOfAHundredThousandBooksButRefusesAnAnswerPastTheBound) {
    start();
    service.addList("issued", 100'000);
    const SearchResult loans = search("merge|issued");
    EXPECT_EQ(loans.items.size(), 10);
    EXPECT_EQ(titlesOf(loans).back(), "Book 9");

    // Stopped as soon as the length that the service states, or what arrives once unpacked, passes the bound: read
    // whole, these would take gigabytes. Qt's own thread takes in no more than a little of what follows.
    const HttpReply block{.body = std::string(mib, ' '), .repeat = 200};
    for (const HttpReply& tooLong : {block, HttpReply{.body = block.body, .repeat = 200, .withoutLength = true},
                                     HttpReply::packedBomb(16 * mib, 256)}) {
        SCOPED_TRACE(tooLong.withoutLength     ? "without a length"
                     : tooLong.headers.empty() ? "with its length"
                                               : "packed");
        service.on("getContentList", tooLong);
        malloc_trim(0);
        const std::int64_t before = statusBytes("VmRSS:");
        restartResidentPeak();
        EXPECT_TRUE(endsCanceled(provider->search(query("new"))));
        if (residentPeakIsMeasured) {
            EXPECT_LT(statusBytes("VmHWM:") - before, 4 * bs::largestAnswerBytes + sanitizerResidentOverhead);
        }
    }
    service.restore("getContentList");
    EXPECT_EQ(search("merge|issued").items.size(), 10);
}

// A standard service gives nothing of a range that runs past the end of its list, only the list's size.
TEST_F(DaisyOnline, AsksAgainWithinTheListForWhatAPageLacks) {
    struct Case {
        int size;
        int page;
        std::vector<std::string> calls;
        std::size_t books;
    };
    start();
    for (const auto& [size, page, calls, books] : std::vector<Case>{
             {1, 1, {"0 9", "0 0"}, 1},
             {15, 2, {"10 19", "10 14"}, 5},
             {10, 2, {"10 19"}, 0},
             {0, 1, {"0 9"}, 0},
         }) {
        service.lists.clear();
        service.addList("issued", size);
        const std::size_t before = service.calls("getContentList").size();
        EXPECT_EQ(search("issued", page).items.size(), books) << size;
        std::vector<std::string> sent;
        for (const std::string& call : std::views::drop(service.calls("getContentList"), before))
            sent.push_back(call.substr(std::string("getContentList issued ").size()));
        EXPECT_EQ(sent, calls) << size;
    }
}

TEST_F(DaisyOnline, AsksOnceMoreForAShortLastPage) {
    start();
    service.on("getContentList", soap::contentList("new", 25, {{"a", "A"}}));
    EXPECT_THAT(titlesOf(search("new", 3)), ElementsAre("A"));
    EXPECT_THAT(service.calls("getContentList"), ElementsAre("getContentList new 20 29", "getContentList new 20 24"));
}

TEST_F(DaisyOnline, SearchesAsTheProtocolHasItWhereTheServiceRefusesTheTextWithTheReservedId) {
    start();
    service.items["owl"] = {"The Owl Wakes"};
    service.items["fox"] = {"Fox Tales"};
    EXPECT_THAT(titlesOf(search("SEARCH", 1, "owl")), ElementsAre("The Owl Wakes"));
    EXPECT_THAT(service.calls("getQuestions"),
                ElementsAre("getQuestions search=owl", "getQuestions search=", "getQuestions title=owl"));

    const std::pair<std::string, HttpReply> failures[] = {{"search=", soap::notice("Searching is closed")},
                                                          {"search=", soap::fault("operationNotSupported")},
                                                          {"title=owl", soap::notice("Try other words")},
                                                          {"title=owl", soap::fault("internalServerError")}};
    for (const auto& [response, reply] : failures) {
        service.answers[response] = reply;
        EXPECT_TRUE(endsCanceled(provider->search(query("SEARCH", 1, "owl")))) << response << reply.body;
        service.answers.erase(response);
    }

    // A service that takes the text with the reserved id is asked but once.
    service.lists["hits"] = {"fox"};
    service.on("getQuestions", soap::listReference("hits"));
    const std::size_t before = service.calls("getQuestions").size();
    EXPECT_THAT(titlesOf(search("search", 1, "fox")), ElementsAre("Fox Tales"));
    EXPECT_EQ(service.calls("getQuestions").size(), before + 1);
}

// Each answer names the one list "results", so a list is of use only until the next choice is answered.
TEST_F(DaisyOnline, SearchesByEveryChoiceWhereTheServiceAsksWhatToSearchBy) {
    start();
    service.searchesByChoice = true;
    service.items = {{"a-owl", {.title = "The Owl Wakes", .author = "Mary Finch"}},
                     {"b-both", {.title = "Owl and Owlet", .author = "Owen Owl"}},
                     {"c-finch", {.title = "Finches", .author = "Olga Owlsley"}},
                     {"d-fox", {.title = "Fox Tales", .author = "Rex Fox"}}};
    const std::size_t before = service.calls().size();
    const SearchResult page = search("SEARCH", 1, "owl");
    EXPECT_THAT(titlesOf(page), ElementsAre("Owl and Owlet", "Finches", "The Owl Wakes"));
    EXPECT_EQ(page.items[0].contentProviderId, "library");
    const std::vector<std::string> calls = service.calls();
    EXPECT_THAT(std::vector(calls.begin() + static_cast<long>(before), calls.end()),
                ElementsAre("getQuestions search=owl", "getQuestions search=", "getQuestions searchBy=byAuthor",
                            "getQuestions author=owl", "getContentList results 0 -1", "getQuestions searchBy=byTitle",
                            "getQuestions title=owl", "getContentList results 0 -1"));

    // Pages are cut from all that the choices found, which the service lists by id: shelf0, shelf1, shelf10 and on.
    service.items.clear();
    service.addList("shelf", 12);
    EXPECT_EQ(search("SEARCH", 1, "book").items.size(), 10);
    EXPECT_THAT(titlesOf(search("SEARCH", 2, "book")), ElementsAre("Book 8", "Book 9"));

    // A choice that finds nothing may say so; a fault ends the search, as does finding no list at all.
    service.answers["author=book"] = soap::notice("No author of that name");
    EXPECT_EQ(search("SEARCH", 1, "book").items.size(), 10);
    for (const auto& [response, reply] : std::vector<std::pair<std::string, HttpReply>>{
             {"searchBy=byTitle", soap::notice("Not offered")},
             {"searchBy=byTitle", soap::fault("internalServerError")},
             {"title=book", soap::fault("invalidParameter")},
         }) {
        service.answers[response] = reply;
        EXPECT_TRUE(endsCanceled(provider->search(query("SEARCH", 1, "book")))) << response << reply.body;
        service.answers.erase(response);
    }
    service.on("getContentList", soap::fault("internalServerError"));
    EXPECT_TRUE(endsCanceled(provider->search(query("SEARCH", 1, "book"))));
}

TEST_F(DaisyOnline, ReconnectsAfterALostSessionButNotForever) {
    start();
    service.addList("new", 1);
    service.loseSessions();
    EXPECT_TRUE(endsCanceled(provider->search(query("new"))));
    ASSERT_TRUE(waitUntil([&] { return provider->getLoginStatus() == LoggedIn; }));
    EXPECT_EQ(search("new").items.size(), 1);

    service.loseSessions();
    service.on("logOn", soap::result("logOn", false));
    EXPECT_TRUE(endsCanceled(provider->search(query("new"))));
    ASSERT_TRUE(waitUntil([&] { return service.calls("logOn").size() >= 4; }));
    settle();
    EXPECT_EQ(service.calls("logOn").size(), 4u);
    EXPECT_EQ(provider->getLoginStatus(), LoggedOut);
}

TEST_F(DaisyOnline, MergesListsAcrossALostSessionAndPagesWithoutFetchingAgain) {
    start();
    service.addList("issued", 11);
    service.addList("new", 1);
    service.items["ISSUED10"] = {"Twin"};
    service.lists["new"].push_back("ISSUED10");
    service.loseSessions();

    const SearchResult first = search("merge|issued|new");
    ASSERT_EQ(first.items.size(), 10);
    EXPECT_EQ(first.items[0].metaValue("new-content"), "");
    const SearchResult second = search("merge|issued|new", 2);
    EXPECT_THAT(titlesOf(second), ElementsAre("Book 10", "Book 0"));
    for (const auto& book : second.items)
        EXPECT_EQ(book.metaValue("new-content"), "true");
    EXPECT_THAT(search("merge|issued|new", 3).items, IsEmpty());
    EXPECT_THAT(service.calls("getContentList"),
                ElementsAre("getContentList issued 0 -1", "getContentList issued 0 -1", "getContentList new 0 -1"));

    EXPECT_THAT(search("merge|new", 2).items, IsEmpty());
    service.lists["new"].pop_back();
    EXPECT_THAT(titlesOf(search("merge|new")), ElementsAre("Book 0"));
}

TEST_F(DaisyOnline, ASlowBrowseDoesNotPassForTheExpiredList) {
    create();
    service.addList("issued", 2);
    service.addList("expired", 1);
    const auto expiry = holdBack("getContentList", "getContentList expired");
    provider->expiryCheckDelay = 0;
    logIn();
    ASSERT_TRUE(waitUntil([&] { return !service.calls("getContentList expired").empty(); }));

    EXPECT_EQ(search("issued").items.size(), 2);
    EXPECT_THAT(expired, IsEmpty());

    const auto browse = holdBack("getContentList", "getContentList issued");
    const auto slow = provider->search(query("issued"));
    expiry->open();
    ASSERT_TRUE(waitUntil([&] { return !expired.empty(); }));
    browse->open();
    EXPECT_EQ(resultOf(slow).items.size(), 2);
    EXPECT_THAT(expired, ElementsAre("expired0"));
}

TEST_F(DaisyOnline, PrefetchesWhatIsNotCachedAndCachesNoFault) {
    start("external/dodp", {{"prefetch-contentmeta", "True"}});
    service.addList("new", 7);
    for (auto& [id, item] : service.items)
        item.meta = {{"cover", id + ".jpg"}};
    service.on("getContentMetadata", [](const HttpRequest& request) -> std::optional<HttpReply> {
        return request.body.find(">new3<") == std::string::npos ? std::nullopt : std::optional(soap::fault("x"));
    });
    const SearchResult page = search("new");
    ASSERT_EQ(page.items.size(), 7);
    for (const auto& book : page.items)
        EXPECT_EQ(book.author, book.localId == "new3" ? "" : "Author of " + book.localId);
    EXPECT_EQ(page.items[6].title, "Book 6");

    service.on("getContentMetadata", soap::fault("internalServerError"));
    describe("new1");
    service.restore("getContentMetadata");
    start("external/dodp", {{"prefetch-contentmeta", "true"}});
    const std::size_t before = service.calls("getContentMetadata").size();
    EXPECT_EQ(search("new").items[1].thumbnailUrl, "new1.jpg");
    EXPECT_EQ(service.calls("getContentMetadata").size(), before + 1);
    EXPECT_EQ(service.calls().back(), "getContentMetadata new3");
}

TEST_F(DaisyOnline, ANewRequestGetsNothingOfTheOneItReplaces) {
    start("external/dodp", {{"prefetch-contentmeta", "true"}});
    service.addList("old", 8);
    service.addList("new", 1);
    const auto gate = holdBack("getContentMetadata", "getContentMetadata old");
    const auto oldSearch = provider->search(query("old"));
    const auto oldInfo = provider->getBookInfo(listed("old0"));
    ASSERT_TRUE(waitUntil([&] { return service.calls("getContentMetadata").size() > 1; }));

    const auto newSearch = provider->search(query("new"));
    const auto newInfo = provider->getBookInfo(listed("new0"));
    gate->open();
    EXPECT_EQ(resultOf(newSearch).items.size(), 1);
    EXPECT_EQ(resultOf(newInfo).author, "Author of new0");
    EXPECT_TRUE(endsCanceled(oldSearch));
    EXPECT_TRUE(endsCanceled(oldInfo));
    EXPECT_THAT(service.calls(), Not(Contains("getContentMetadata old7")));
}

TEST_F(DaisyOnline, OffersAStreamUnlessTheProviderForbidsIt) {
    service.addList("new", 1);
    start();
    EXPECT_THAT(typesOf(describe("new0").locations),
                ElementsAre("application/x-daisy202", "application/x-daisy202+vuv"));
    start("external/dodp", {{"enableStreaming", "FALSE"}});
    EXPECT_THAT(typesOf(describe("new0").locations), ElementsAre("application/x-daisy202"));
}

TEST_F(DaisyOnline, ReturnsABookWithOneRequestHoweverOftenItLoggedOn) {
    start();
    logIn();
    service.addList("issued", 2);
    EXPECT_FALSE(provider->bookDeleted("issued0"));
    provider->bookDeleted("issued0");
    ASSERT_TRUE(waitUntil([&] { return !returned.empty(); }));

    QString result;
    EXPECT_FALSE(provider->executeCommand("ReturnContent", "issued1", result));
    EXPECT_TRUE(provider->executeCommand("returnContent", "issued1", result));
    EXPECT_EQ(result, "true");
    ASSERT_TRUE(waitUntil([&] { return returned.size() > 1; }));
    EXPECT_THAT(returned, ElementsAre("issued0", "issued1"));
    EXPECT_THAT(service.calls("return"), ElementsAre("returnContent issued0", "returnContent issued1"));
}

TEST_F(DaisyOnline, ALoanThatMayStillRunIsNotReportedAsReturned) {
    const std::pair<HttpReply, bool> cases[] = {{soap::fault("internalServerError"), false},
                                                {soap::fault("noActiveSession"), false},
                                                {HttpReply::withStatus(503, "<p>Closed"), false},
                                                {soap::fault("invalidParameter"), true}};
    for (const auto& [iid, operation] :
         {std::pair{"external/dodp", "returnContent"}, {"external/dodp/mtm", "getQuestions"}}) {
        start(iid);
        for (const auto& [reply, ends] : cases) {
            returned.clear();
            service.on(operation, reply);
            const std::size_t before = service.calls(operation).size();
            // The second request goes out only when the first has been answered.
            ASSERT_TRUE(waitUntil([&, operation = operation] {
                if (returned.empty())
                    provider->bookDeleted("b");
                return !returned.empty() || service.calls(operation).size() > before + 1;
            }));
            EXPECT_EQ(!returned.empty(), ends) << iid << reply.body;
        }
    }
    EXPECT_THAT(service.calls(), Contains("getQuestions removeFromBookshelf=b"));
}

TEST_F(DaisyOnline, RequestsEndWithTheirProvider) {
    start();
    const auto gate = holdBack("getContentMetadata");
    const auto info = provider->getBookInfo(listed("x"));
    provider.reset();
    gate->open();
    EXPECT_TRUE(endsCanceled(info));
}

} // namespace
