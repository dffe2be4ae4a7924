#include "bookshelf/providers/support/provider_test_base.h"
#include "core/network_manager.h"
#include "core/outage.h"
#include "support/deflated.h"
#include "support/http_server.h"
#include "support/nginx.h"
#include "support/open_watch.h"
#include "support/process_memory.h"
#include "web/packed_body.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <malloc.h>

#include <thread>

namespace {

using namespace bs;
using test::HttpReply;
using test::HttpRequest;

constexpr std::size_t mib = 1 << 20;

class BoundedAnswers : public test::ProviderTestBase {
protected:
    QUrl address(const std::string& path, const test::HttpServer& at) const {
        return QUrl(QString::fromStdString(at.url(path)));
    }
    QUrl address(const std::string& path) const { return address(path, server); }

    HttpResponse fetch(QNetworkReply* reply) {
        std::optional<HttpResponse> response;
        const QObject owner;
        whenReplied(reply, const_cast<QObject*>(&owner), [&](const HttpResponse& given) { response = given; });
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }));
        return response.value_or(HttpResponse());
    }

    /// The answer, and the most resident memory that the process took over what it held before.
    std::pair<HttpResponse, std::int64_t> measured(const QUrl& url) {
        malloc_trim(0);
        const std::int64_t before = test::statusBytes("VmRSS:");
        test::restartResidentPeak();
        const HttpResponse response = fetch(httpGet(url));
        return {response, test::statusBytes("VmHWM:") - before};
    }

    test::HttpServer server;
};

TEST_F(BoundedAnswers, AnAnswerPastTheBoundIsStoppedWithinASmallMultipleOfIt) {
    struct Case {
        const char* name;
        HttpReply reply;
    };
    // Read whole, each would take gigabytes.
    const std::vector<Case> cases{
        {"4 MB packed, 4 GiB unpacked, with its length", HttpReply::packedBomb(16 * mib, 256)},
        {"packed, without a length, never ending", HttpReply::packedBomb(16 * mib, 1'000'000, false)},
        {"10 GiB with its length", {.body = std::string(mib, 'x'), .repeat = 10 * 1024}},
        // Refused on the headers, so nothing waits for a body that never comes.
        {"10 GiB stated, none sent", {.body = std::string(mib, 'x'), .repeat = 10 * 1024, .stallAfter = 0}},
        {"without a length, never ending", {.body = std::string(mib, 'x'), .repeat = 1'000'000, .withoutLength = true}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", "/feed", reply);
        const auto [response, peak] = measured(address("/feed"));
        EXPECT_EQ(response.stopped, AnswerStop::TooLarge);
        EXPECT_EQ(response.status, HttpStatus::None);
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_FALSE(response.networkFailed) << "a bomb is an answer, not a lost connection";
        if (test::residentPeakIsMeasured) {
            EXPECT_LT(peak, 4 * largestAnswerBytes + test::sanitizerResidentOverhead);
        }
    }
    EXPECT_EQ(server.requests("/feed").size(), cases.size());
    EXPECT_EQ(readerTextOf(AnswerStop::TooLarge), answerTooLarge);

    // Each stop closes its connection: after more stops than Qt keeps connections to a host, the next answer still
    // has one.
    server.on("GET", "/endless", {.body = std::string(mib, 'x'), .repeat = 1'000'000, .withoutLength = true});
    for (int round = 0; round < 8; ++round)
        EXPECT_EQ(fetch(httpGet(address("/endless"))).stopped, AnswerStop::TooLarge) << round;
    server.on("GET", "/small", {.body = "<feed/>"});
    EXPECT_EQ(fetch(httpGet(address("/small"))).body, "<feed/>");
}

// The server writes as fast as the connection takes it, in chunks far larger than the bound, so that the bound holds
// only if no more is taken from the socket than it allows.
TEST_F(BoundedAnswers, AnEndlessAnswerSentAsFastAsItCanBeTakesNoMoreThanItsBound) {
    const auto chunk = std::make_shared<const std::string>("4000000\r\n" + std::string(64 * mib, 'x') + "\r\n");
    server.on(
        "GET", "/fast",
        {.repeat = 1'000'000, .wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", .wireBody = chunk});
    for (int round = 0; round < 3; ++round) {
        malloc_trim(0);
        const std::int64_t before = test::statusBytes("VmRSS:");
        test::restartResidentPeak();
        QNetworkReply* reply = httpGet(address("/fast"));
        bool begun = false;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] { begun = true; });
        EXPECT_TRUE(waitUntil([&] { return begun; }));
        // A reader slower than the server: Qt's own thread reads on meanwhile, as far as it may.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const HttpResponse response = fetch(reply);
        const std::int64_t peak = test::statusBytes("VmHWM:") - before;
        EXPECT_EQ(response.stopped, AnswerStop::TooLarge) << round;
        EXPECT_TRUE(response.body.isEmpty()) << round;
        // Unbounded, Qt's thread takes more than a gigabyte meanwhile.
        if (test::residentPeakIsMeasured) {
            EXPECT_LT(peak, 8 * largestAnswerBytes + test::sanitizerResidentOverhead) << round;
        }
    }
    server.on("GET", "/small", {.body = "<feed/>"});
    EXPECT_EQ(fetch(httpGet(address("/small"))).body, "<feed/>");
}

// A head that never ends, sent as fast as it can be, is stopped by the pace rule; its connection goes with it, so that
// Qt's thread reads on no more and the next library answers.
TEST_F(BoundedAnswers, AStoppedHeadClosesItsConnectionAndTheNextLibraryAnswers) {
    NetworkManager::dripWindowMs = 500;
    test::HttpServer next;
    next.on("GET", "/feed", {.body = "<feed/>"});
    std::string many;
    for (int line = 0; line < 4096; ++line)
        many += "X-Padding: xxxxxxxxxxxxxxxx\r\n";
    const auto lines = std::make_shared<const std::string>(std::move(many));
    const auto filler = std::make_shared<const std::string>(mib, 'x');
    struct Case {
        const char* name;
        HttpReply reply;
    };
    const std::vector<Case> cases{
        {"header lines without end", {.repeat = 1'000'000'000, .wire = "HTTP/1.1 200 OK\r\n", .wireBody = lines}},
        {"one header line of 100 MB", {.repeat = 100, .wire = "HTTP/1.1 200 OK\r\nX-Padding: ", .wireBody = filler}},
        {"a status line without end", {.repeat = 1'000'000, .wire = "HTTP/1.1 200 ", .wireBody = filler}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", "/head", reply);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse stopped = fetch(httpGet(address("/head")));
        EXPECT_NE(stopped.stopped, AnswerStop::None);
        EXPECT_EQ(stopped.status, HttpStatus::None);
        EXPECT_LT(clock.elapsed(), 5000);
        clock.restart();
        const HttpResponse answered = fetch(httpGet(address("/feed", next)));
        EXPECT_EQ(answered.status, HttpStatus::Ok);
        EXPECT_EQ(answered.body, "<feed/>");
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST_F(BoundedAnswers, WhatTheBoundLetsPassArrivesWholeInEveryEncoding) {
    const std::string feed = "<feed>" + std::string(3 * mib, 'a') + "</feed>";
    struct Case {
        const char* name;
        HttpReply reply;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"gzip", {.body = feed, .gzipped = true}, feed},
        {"zlib as deflate",
         {.body = test::deflated(feed, test::zlibWindow), .headers = {{"Content-Encoding", "deflate"}}},
         feed},
        {"bare deflate",
         {.body = test::deflated(feed, test::bareDeflateWindow), .headers = {{"Content-Encoding", "deflate"}}},
         feed},
        {"gzip of three members", HttpReply::packedBomb(mib, 3), std::string(3 * mib, ' ')},
        {"gzip over gzip",
         {.body = test::deflated(test::deflated(feed, test::gzipWindow), test::gzipWindow),
          .headers = {{"Content-Encoding", "gzip, gzip"}}},
         feed},
        {"deflate, then gzip",
         {.body = test::deflated(test::deflated(feed, test::zlibWindow), test::gzipWindow),
          .headers = {{"Content-Encoding", "deflate, gzip"}}},
         feed},
        {"exactly the bound", {.body = std::string(largestAnswerBytes, 'b')}, std::string(largestAnswerBytes, 'b')},
        {"chunked", {.body = "<feed/>", .chunked = true}, "<feed/>"},
    };
    for (const auto& [name, reply, expected] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", "/feed", reply);
        const HttpResponse response = fetch(httpGet(address("/feed")));
        EXPECT_EQ(response.status, HttpStatus::Ok);
        EXPECT_EQ(response.stopped, AnswerStop::None);
        EXPECT_TRUE(response.body == QByteArray::fromStdString(expected)) << response.body.size();
    }
    // A packed body is whole only where each of its codings ended, and is packed only as it was asked to be.
    const std::string packed = test::deflated(feed, test::gzipWindow);
    const std::vector<Case> refused{
        {"gzip cut in half, with the length of what was sent",
         {.body = packed.substr(0, packed.size() / 2), .headers = {{"Content-Encoding", "gzip"}}},
         ""},
        {"brotli, never asked for", {.body = packed, .headers = {{"Content-Encoding", "br"}}}, ""},
        {"gzip, then one not asked for", {.body = packed, .headers = {{"Content-Encoding", "gzip, compress"}}}, ""},
    };
    for (const auto& [name, reply, expected] : refused) {
        SCOPED_TRACE(name);
        server.on("GET", "/feed", reply);
        const HttpResponse response = fetch(httpGet(address("/feed")));
        EXPECT_EQ(response.status, HttpStatus::None);
        EXPECT_TRUE(response.body.isEmpty());
        server.on("GET", "/good", {.body = "<feed/>"});
        EXPECT_EQ(fetch(httpGet(address("/good"))).body, "<feed/>");
    }

    // A HEAD is told the length of what it does not fetch.
    server.on("HEAD", "/large", {.body = std::string(mib, 'x'), .repeat = 10 * 1024});
    EXPECT_EQ(fetch(NetworkManager::networkAccessManager()->head(QNetworkRequest(address("/large")))).status,
              HttpStatus::Ok);
    // Packed answers are welcome, but Qt's own thread never unpacks one.
    EXPECT_EQ(server.requests("/feed").at(0).header("Accept-Encoding"), "gzip, deflate");

    server.on("GET", "/broken", {.body = "not gzip at all", .headers = {{"Content-Encoding", "gzip"}}});
    const HttpResponse broken = fetch(httpGet(address("/broken")));
    EXPECT_EQ(broken.status, HttpStatus::None);
    EXPECT_TRUE(broken.body.isEmpty());
}

TEST_F(BoundedAnswers, ADripOrAnAnswerPastItsDeadlineIsTheLibraryNotAnswering) {
    NetworkManager::dripWindowMs = 400;
    server.on("GET", "/drip", {.drip = std::chrono::milliseconds(20), .withoutLength = true});
    QElapsedTimer clock;
    clock.start();
    const HttpResponse dripped = fetch(httpGet(address("/drip")));
    EXPECT_EQ(dripped.stopped, AnswerStop::TooSlow);
    EXPECT_TRUE(dripped.networkFailed);
    EXPECT_TRUE(dripped.body.isEmpty());
    EXPECT_LT(clock.elapsed(), 3000);

    // A head that trickles in, a line at a time, ends by the same rule: also a file's, which has no deadline.
    server.on("GET", "/head", {.drip = std::chrono::milliseconds(20), .dripsHeaders = true});
    for (const bool file : {false, true}) {
        QNetworkRequest request = makeRequest(address("/head"));
        request.setAttribute(QNetworkRequest::Attribute(RequestAttribute::FileTransfer), file);
        clock.restart();
        const HttpResponse trickled = fetch(NetworkManager::networkAccessManager()->get(request));
        EXPECT_EQ(trickled.stopped, AnswerStop::TooSlow) << file;
        EXPECT_LT(clock.elapsed(), 3000) << file;
    }

    // Fast enough for the floor, an answer still ends by its deadline.
    NetworkManager::dripFloorBytesPerSecond = 1;
    NetworkManager::answerDeadlineMs = 1000;
    clock.restart();
    EXPECT_EQ(fetch(httpGet(address("/drip"))).stopped, AnswerStop::TooSlow);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(readerTextOf(AnswerStop::TooSlow), libraryStoppedAnswering);

    // A slow answer within both goes on.
    NetworkManager::answerDeadlineMs = NetworkManager::defaultAnswerDeadlineMs;
    QNetworkReply* slow = httpGet(address("/drip"));
    EXPECT_FALSE(waitUntil([&] { return slow->isFinished() || clock.elapsed() > 2500; }) && slow->isFinished());
    slow->abort();
    slow->deleteLater();
}

TEST_F(BoundedAnswers, AGetFollowsEveryRedirectThatSendsItOnWithItsCredentialsOnlyToTheirOrigin) {
    test::HttpServer elsewhere;
    const std::vector<std::pair<std::string, int>> chain{{"/a", 301}, {"/b", 302}, {"/c", 303}, {"/d", 307}};
    for (std::size_t step = 0; step < chain.size(); ++step) {
        const std::string next = step + 1 < chain.size() ? chain[step + 1].first : "/e";
        server.on("GET", chain[step].first, {.status = chain[step].second, .headers = {{"Location", next}}});
    }
    server.on("GET", "/e", {.status = 308, .headers = {{"Location", "/feed/"}}});
    server.on("GET", "/feed/", {.body = "<feed/>"});
    const HttpHeaders signedIn{{"Authorization", "Bearer secret"}, {"X-Api-Key", "key"}};
    const HttpResponse moved = fetch(httpGet(address("/a"), signedIn));
    EXPECT_EQ(moved.status, HttpStatus::Ok);
    EXPECT_EQ(moved.body, "<feed/>");
    EXPECT_EQ(moved.url, address("/feed/"));
    for (const HttpRequest& request : server.requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer secret") << request.path;
        EXPECT_EQ(request.header("X-Api-Key"), "key") << request.path;
    }

    // Another origin hears of nobody, and what it says stands in for the service: it turns no sign-in down.
    elsewhere.on("GET", "/feed", {.body = "<feed/>"});
    server.on("GET", "/away", HttpReply::redirect(elsewhere.url("/feed")));
    const HttpResponse movedAway = fetch(carryingCredentials(httpGet(address("/away"), signedIn)));
    EXPECT_EQ(movedAway.status, HttpStatus::Ok);
    EXPECT_TRUE(movedAway.leftOrigin);
    EXPECT_FALSE(movedAway.carriedCredentials);
    EXPECT_TRUE(isOutage(movedAway));
    const HttpResponse movedHome = fetch(carryingCredentials(httpGet(address("/e"), signedIn)));
    EXPECT_FALSE(movedHome.leftOrigin);
    EXPECT_TRUE(movedHome.carriedCredentials);
    EXPECT_FALSE(isOutage(movedHome));
    const HttpRequest away = elsewhere.requests("/feed").at(0);
    EXPECT_EQ(away.header("Authorization"), "");
    EXPECT_EQ(away.header("X-Api-Key"), "");
    EXPECT_NE(away.header("User-Agent"), "");

    // Past a few hops, off the web, from a form or where the caller reads the redirect itself, the redirect is the
    // answer.
    for (int hop = 0; hop < 7; ++hop)
        server.on("GET", "/loop" + std::to_string(hop), HttpReply::redirect("/loop" + std::to_string(hop + 1)));
    const std::filesystem::path privateFile = data.write("private", "text");
    const test::OpenWatch watch(privateFile);
    server.on("GET", "/local", HttpReply::redirect("file://" + privateFile.string()));
    server.on("POST", "/signin", HttpReply::redirect("/feed/"));
    const std::size_t before = server.requests().size();
    EXPECT_EQ(fetch(httpGet(address("/loop0"))).status, HttpStatus::Found);
    EXPECT_EQ(server.requests().size(), before + 1 + maxRedirectHops);
    EXPECT_EQ(fetch(httpGet(address("/local"))).status, HttpStatus::Found);
    EXPECT_FALSE(watch.opened());
    EXPECT_EQ(fetch(httpPost(address("/signin"), formContentType, "user=a")).status, HttpStatus::Found);
    EXPECT_EQ(fetch(httpGetShowingRedirects(address("/away"))).status, HttpStatus::Found);
    EXPECT_EQ(server.requests("/feed/").size(), 2);
    EXPECT_EQ(elsewhere.requests().size(), 1);
}

// An answer ended as its redirect is told, as a caller that follows the hops may, sends no hop after it.
TEST_F(BoundedAnswers, AnAnswerAbortedAtARedirectSendsNoFurtherHop) {
    server.on("GET", "/moved", HttpReply::redirect("/feed/"));
    server.on("GET", "/feed/", {.body = "<feed/>"});
    QNetworkReply* reply = httpGet(address("/moved"));
    QObject::connect(reply, &QNetworkReply::redirected, reply, &QNetworkReply::abort);
    const HttpResponse aborted = fetch(reply);
    EXPECT_EQ(aborted.status, HttpStatus::None);
    EXPECT_TRUE(aborted.body.isEmpty());
    // What a later hop would have brought has no time to come.
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() > 300; });
    EXPECT_TRUE(server.requests("/feed/").empty());
    EXPECT_EQ(fetch(httpGet(address("/moved"))).body, "<feed/>");
}

// Once a step has left https for plain http, no credential goes anywhere, back at its own origin either.
TEST_F(BoundedAnswers, NoCredentialFollowsAStepFromHttpsToHttp) {
    const test::Nginx secure({.backend = server.url(""), .tls = true});
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(QSslCertificate::fromPath(secure.certificate().c_str()));
    QSslConfiguration::setDefaultConfiguration(trusting);
    server.on("GET", "/start", HttpReply::redirect(secure.url("/same")));
    // By another name, so that the proxy leaves the address as it is.
    server.on("GET", "/same", HttpReply::redirect("http://localhost:" + server.url("/plain").substr(17)));
    server.on("GET", "/plain", HttpReply::redirect(secure.url("/back")));
    server.on("GET", "/back", {.body = "<feed/>"});
    const HttpResponse response =
        fetch(httpGet(QUrl(QString::fromStdString(secure.url("/start"))), {{"Authorization", "Bearer secret"}}));
    EXPECT_EQ(response.status, HttpStatus::Ok);
    EXPECT_EQ(response.url.scheme(), "https");
    for (const auto& [path, carried] :
         {std::pair{"/start", "Bearer secret"}, {"/same", "Bearer secret"}, {"/plain", ""}, {"/back", ""}})
        EXPECT_EQ(server.requests(path).at(0).header("Authorization"), carried) << path;
}

TEST_F(BoundedAnswers, NothingButTheWebIsAskedAndNoFileIsOpened) {
    const std::filesystem::path privateFile = data.write("private.json", R"({"secret": 1})");
    const test::OpenWatch watch(privateFile);
    QNetworkAccessManager* manager = NetworkManager::networkAccessManager();
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(privateFile.string()));
    for (QNetworkReply* reply :
         {manager->get(QNetworkRequest(local)), httpGet(local), manager->post(QNetworkRequest(local), QByteArray("x")),
          manager->get(QNetworkRequest(QUrl("data:text/plain,secret")))}) {
        const HttpResponse response = fetch(reply);
        EXPECT_EQ(response.status, HttpStatus::None);
        EXPECT_TRUE(response.body.isEmpty());
    }
    EXPECT_FALSE(watch.opened());
}

// However the bytes fall into chunks, even where a chunk ends with a member, all that a body holds is unpacked, through
// every coding, never more than the room given at a step, and the body is whole only where each coding ended.
TEST(PackedBody, UnpacksEveryCodingToItsEndHoweverTheBodyIsCutAndNoMoreThanItsRoom) {
    using web::Coding;
    const std::string twoMembers =
        test::deflated("first ", test::gzipWindow) + test::deflated("second", test::gzipWindow);
    struct Case {
        const char* name;
        std::vector<Coding> codings;
        std::string packed;
    };
    const std::vector<Case> cases{
        {"gzip of two members", {Coding::Gzip}, twoMembers},
        {"gzip over gzip", {Coding::Gzip, Coding::Gzip}, test::deflated(twoMembers, test::gzipWindow)},
        {"deflate, then gzip",
         {Coding::Deflate, Coding::Gzip},
         test::deflated(test::deflated("first second", test::zlibWindow), test::gzipWindow)},
    };
    for (const auto& [name, codings, packed] : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, packed.size() / 2, packed.size()}) {
            SCOPED_TRACE(std::string(name) + ", chunk " + std::to_string(chunk));
            web::PackedBody body(codings);
            std::string unpacked;
            for (std::size_t start = 0; start < packed.size(); start += chunk) {
                std::string input = packed.substr(start, chunk);
                const bool last = start + chunk >= packed.size();
                for (int step = 0; step < 10'000 && !input.empty(); ++step) {
                    const std::size_t before = unpacked.size();
                    ASSERT_TRUE(body.unpack(input, unpacked, 3));
                    ASSERT_LE(unpacked.size() - before, 3u);
                }
                // What the stages between hold comes out without more input.
                while (last && body.holdsMore() && body.unpack(input, unpacked, 3)) {
                }
            }
            EXPECT_EQ(unpacked, "first second");
            EXPECT_TRUE(body.ended());
        }
    }
    for (const auto& [coding, packed] : {std::pair{Coding::Deflate, test::deflated("text", test::bareDeflateWindow)},
                                         {Coding::Deflate, test::deflated("text", test::zlibWindow)},
                                         {Coding::Gzip, test::deflated("text", test::gzipWindow) + "trailing bytes"}}) {
        web::PackedBody body({coding});
        std::string input = packed;
        std::string unpacked;
        EXPECT_TRUE(body.unpack(input, unpacked, 1000));
        EXPECT_EQ(unpacked, "text");
        EXPECT_TRUE(body.ended());
        web::PackedBody cut({coding});
        std::string half = packed.substr(0, packed.size() / 2);
        unpacked.clear();
        EXPECT_TRUE(cut.unpack(half, unpacked, 1000));
        EXPECT_FALSE(cut.ended());
    }
    web::PackedBody body({Coding::Gzip});
    std::string notPacked("plain text");
    std::string unpacked;
    EXPECT_FALSE(body.unpack(notPacked, unpacked, 1000));
}

TEST(PackedBody, TakesOnlyTheCodingsAskedFor) {
    using web::Coding;
    using Codings = std::optional<std::vector<Coding>>;
    for (const auto& [header, packedAsked, codings] : {
             std::tuple{"", true, Codings{std::vector<Coding>{}}},
             {"identity", false, Codings{std::vector<Coding>{}}},
             {"GZIP", true, Codings{{Coding::Gzip}}},
             {"x-gzip", true, Codings{{Coding::Gzip}}},
             {"deflate , gzip", true, Codings{{Coding::Deflate, Coding::Gzip}}},
             {"gzip,gzip", true, Codings{{Coding::Gzip, Coding::Gzip}}},
             {"br", true, Codings{}},
             {"gzip, br", true, Codings{}},
             {"compress", true, Codings{}},
             {"gzip", false, Codings{}},
         }) {
        EXPECT_EQ(web::codingsOf(header, packedAsked), codings) << header << packedAsked;
    }
}

TEST(RedirectRule, KeepsCredentialsToTheirOriginAndNoneAfterAStepToPlainHttp) {
    const QUrl first("https://library.example/feed");
    struct Case {
        const char* target;
        bool downgraded;
        bool carries;
    };
    for (const auto& [target, downgraded, carries] :
         {Case{"https://library.example/other", false, true}, Case{"https://library.example:8443/", false, false},
          Case{"http://library.example/feed", false, false}, Case{"https://cdn.example/book", false, false},
          Case{"https://library.example/back", true, false}}) {
        EXPECT_EQ(mayCarryCredentials(first, QUrl(target), downgraded), carries) << target << downgraded;
    }
    EXPECT_TRUE(mayCarryCredentials(QUrl("http://library.example/"), QUrl("https://library.example/"), false));
    EXPECT_FALSE(mayCarryCredentials(QUrl("http://library.example/"), QUrl("https://library.example:8443/"), false));
    EXPECT_TRUE(isDowngrade(first, QUrl("http://library.example/")));
    EXPECT_FALSE(isDowngrade(QUrl("http://library.example/"), first));

    for (const auto& [status, location, hop, target] : {std::tuple{301, "/b", 1, "https://library.example/b"},
                                                        {308, "next", 5, "https://library.example/next"},
                                                        {302, "/b", 6, ""},
                                                        {300, "/b", 1, ""},
                                                        {304, "/b", 1, ""},
                                                        {307, "ftp://library.example/b", 1, ""},
                                                        {303, "", 1, ""},
                                                        {302, "file:///etc/passwd", 1, ""}}) {
        EXPECT_EQ(redirectTarget(first, status, location, hop), QUrl(target)) << status << location << hop;
    }
}

} // namespace
