#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "platform/http.h"
#include "platform/http_download.h"
#include "platform/http_redirect.h"
#include "platform/transfer_thread.h"
#include "support/deflated.h"
#include "support/folders.h"
#include "support/process_memory.h"

#include <giomm/init.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <future>
#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;

constexpr std::uint64_t gibibyte = std::uint64_t{1} << 30;

/// Each test runs in a process of its own, which reads lumenquill.conf once: this one shortens the window in which an
/// answer may come too slowly, so that a drip is told within seconds.
class Requests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::shortenThePaceRule("1");
        Gio::init();
    }

    static HttpResponse answerTo(HttpRequest request) {
        std::optional<HttpResponse> answer;
        EXPECT_TRUE(sendHttpRequest(request, [&](const HttpResponse& response) { answer = response; }));
        EXPECT_TRUE(test::eventually([&] { return answer.has_value(); }, 20s));
        return answer.value_or(HttpResponse{});
    }

    /// The answer, and the most resident memory that it added to the process.
    static std::pair<HttpResponse, std::int64_t> measured(HttpRequest request) {
        const std::int64_t before = test::statusBytes("VmRSS:");
        test::restartResidentPeak();
        HttpResponse answer = answerTo(std::move(request));
        return {answer, test::statusBytes("VmHWM:") - before - test::sanitizerResidentOverhead};
    }

    test::HttpServer server;
};

TEST_F(Requests, BoundEveryAnswerAsItIsUnpackedAndAlwaysEnd) {
    server.on("GET", "/packed", test::gzipBomb(4 * gibibyte));
    // It sends a little and then waits: only its head can tell that it is too large.
    HttpReply stated = test::hugeReply(10 * gibibyte);
    stated.stallAfter = 1000;
    server.on("GET", "/stated", stated);
    server.on("GET", "/endless", test::endlessReply());
    for (const char* path : {"/packed", "/stated", "/endless"}) {
        const auto [answer, peak] = measured({.url = server.url(path)});
        EXPECT_TRUE(answer.tooLarge) << path;
        EXPECT_EQ(answer.status, 0) << path;
        EXPECT_THAT(answer.body, testing::IsEmpty()) << path;
        if (test::residentPeakIsMeasured) {
            EXPECT_LT(peak, 4 * static_cast<std::int64_t>(mostAnswerBytes)) << path;
        }
    }
    // The connections that were given up were closed, not read on: the thread that read them still answers.
    server.on("GET", "/small", HttpReply{"fine"});
    EXPECT_EQ(answerTo({.url = server.url("/small")}).body, "fine");
}

TEST_F(Requests, LetAnswersWithinTheBoundPassInEveryForm) {
    const std::string prefix = "{\"data\":1}";
    server.on("GET", "/packed", test::gzipBomb(3 << 20, prefix));
    const HttpResponse packed = answerTo({.url = server.url("/packed")});
    ASSERT_TRUE(packed.isOk());
    EXPECT_EQ(packed.body.size(), std::size_t{3} << 20);
    EXPECT_TRUE(packed.body.starts_with(prefix));

    HttpReply exact{std::string(1 << 20, 'x')};
    exact.withoutLength = true;
    server.on("GET", "/exact", exact);
    const HttpResponse whole = answerTo({.url = server.url("/exact"), .mostBytes = 1 << 20});
    EXPECT_TRUE(whole.isOk());
    EXPECT_EQ(whole.body.size(), std::size_t{1} << 20);
    EXPECT_TRUE(answerTo({.url = server.url("/exact"), .mostBytes = (1 << 20) - 1}).tooLarge);

    // Every coding asked for is unpacked to its end: each member of a gzip body, and one coding over another.
    const std::string first = std::string(300 << 10, 'a');
    const std::string second = std::string(200 << 10, 'b');
    const std::string members = test::gzipOf({}, 'a', 300 << 10) + test::gzipOf({}, 'b', 200 << 10);
    for (const auto& [encoding, body] :
         {std::pair{"gzip", members}, {"gzip, gzip", test::deflated(members, test::gzipWindow)}}) {
        server.on("GET", "/members", HttpReply{.body = body, .headers = {{"Content-Encoding", encoding}}});
        const HttpResponse whole = answerTo({.url = server.url("/members")});
        EXPECT_TRUE(whole.isOk()) << encoding;
        EXPECT_TRUE(whole.body == first + second) << encoding << ": " << whole.body.size();
    }
    EXPECT_EQ(server.requests("/members").at(0).header("Accept-Encoding"), "gzip, deflate");
}

TEST_F(Requests, RefuseAPackedAnswerCutShortOrPackedAsWasNotAskedFor) {
    const std::string packed = test::gzipOf({}, 'a', 400 << 10);
    const std::vector<std::pair<std::string, HttpReply>> cases{
        {"gzip cut in half, with the length of what was sent",
         {.body = packed.substr(0, packed.size() / 2), .headers = {{"Content-Encoding", "gzip"}}}},
        {"brotli", {.body = packed, .headers = {{"Content-Encoding", "br"}}}},
        {"gzip over one never asked for", {.body = packed, .headers = {{"Content-Encoding", "compress, gzip"}}}},
    };
    for (const auto& [name, reply] : cases) {
        server.on("GET", "/packed", reply);
        const HttpResponse answer = answerTo({.url = server.url("/packed")});
        EXPECT_EQ(answer.status, 0) << name;
        EXPECT_THAT(answer.body, testing::IsEmpty()) << name;
        server.on("GET", "/small", HttpReply{"fine"});
        EXPECT_EQ(answerTo({.url = server.url("/small")}).body, "fine") << name;
    }
    // A HEAD is told the length of what it does not fetch.
    server.on("HEAD", "/large", test::hugeReply(10 * gibibyte));
    EXPECT_EQ(answerTo({.method = "HEAD", .url = server.url("/large")}).status, 200);
    // No body may name a coding all the same.
    server.on("GET", "/none", HttpReply{.status = 204, .headers = {{"Content-Encoding", "gzip"}}});
    EXPECT_EQ(answerTo({.url = server.url("/none")}).status, 204);
}

// A server that writes as fast as it can keeps libsoup reading within one dispatch of the transfer thread: the
// deadline fires all the same, and every request after it is answered.
TEST_F(Requests, EndEveryWaitByItsOwnClockEvenUnderEndlessInformationalAnswers) {
    for (const char* status : {"102 Processing", "100 Continue"}) {
        std::string many;
        for (int time = 0; time < 2048; ++time)
            many += std::string("HTTP/1.1 ") + status + "\r\n\r\n";
        server.on("GET", "/endless",
                  HttpReply{.repeat = 1'000'000'000,
                            .wire = std::string("HTTP/1.1 ") + status + "\r\n\r\n",
                            .wireBody = std::make_shared<const std::string>(std::move(many))});
        for (const auto deadline : {3s, 60s}) {
            const auto started = std::chrono::steady_clock::now();
            // Within the deadline, the head's own limit of two windows ends it.
            const HttpResponse answer = answerTo({.url = server.url("/endless"), .deadline = deadline});
            EXPECT_TRUE(answer.timedOut) << status;
            EXPECT_EQ(answer.status, 0) << status;
            EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << status;
            server.on("GET", "/small", HttpReply{"fine"});
            EXPECT_EQ(answerTo({.url = server.url("/small")}).body, "fine") << status;
        }
    }
}

TEST_F(Requests, TellADripOrAnOverdueAnswerAsNoAnswer) {
    server.on("GET", "/body", HttpReply{.drip = 50ms});
    server.on("GET", "/head", HttpReply{.drip = 50ms, .dripsHeaders = true});
    // Quick enough for the pace rule, but endless.
    server.on("GET", "/late", HttpReply{.drip = 20ms, .dropSize = 4096, .withoutLength = true});
    for (const char* path : {"/body", "/head"}) {
        const auto started = std::chrono::steady_clock::now();
        // The drip says it is long, which would be refused at once.
        const HttpResponse answer = answerTo({.url = server.url(path), .mostBytes = 2 * gibibyte});
        EXPECT_TRUE(answer.timedOut) << path;
        EXPECT_EQ(answer.status, 0) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << path;
    }
    const auto started = std::chrono::steady_clock::now();
    const HttpResponse late = answerTo({.url = server.url("/late"), .deadline = 2s});
    EXPECT_TRUE(late.timedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s) << "only the deadline ends it";
    // Without a deadline of its own a request has the standard one, four windows of the pace rule: an answer just
    // quick enough for that rule would otherwise run for hours before its bound.
    server.on("GET", "/trickle", HttpReply{.drip = 20ms, .dropSize = 64, .withoutLength = true});
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(answerTo({.url = server.url("/trickle")}).timedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - begun, answerDeadline());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, answerDeadline() + 5s);
}

TEST_F(Requests, FollowRedirectsAndKeepCredentialsToTheirOrigin) {
    test::HttpServer elsewhere;
    elsewhere.on("GET", "/feed", HttpReply{"moved"});
    server.on("GET", "/feed/", HttpReply{"here"});
    for (const int status : {301, 302, 303, 307, 308}) {
        server.on("GET", "/feed", HttpReply{.status = status, .headers = {{"Location", "/feed/"}}});
        const HttpResponse answer =
            answerTo({.url = server.url("/feed"), .headers = {{"x-access-token", "secret"}, {"Accept", "text/xml"}}});
        EXPECT_EQ(answer.body, "here") << status;
        EXPECT_EQ(server.requests("/feed/").back().header("x-access-token"), "secret") << status;
    }

    server.on("GET", "/away", HttpReply{.status = 302, .headers = {{"Location", elsewhere.url("/feed")}}});
    EXPECT_EQ(
        answerTo({.url = server.url("/away"), .headers = {{"x-access-token", "secret"}, {"Accept", "text/xml"}}}).body,
        "moved");
    ASSERT_EQ(elsewhere.requests("/feed").size(), 1u);
    EXPECT_EQ(elsewhere.requests("/feed").at(0).header("x-access-token"), "");
    EXPECT_EQ(elsewhere.requests("/feed").at(0).header("Accept"), "text/xml");

    // A sign-in's form goes on only to its own origin.
    server.on("POST", "/token", HttpReply{.status = 307, .headers = {{"Location", elsewhere.url("/feed")}}});
    EXPECT_EQ(answerTo({.method = "POST", .url = server.url("/token"), .body = "password=secret"}).status, 307);
    EXPECT_EQ(elsewhere.requests("/feed").size(), 1u);

    const test::TempFolder folder;
    const auto file = folder.write("file", "private");
    server.on("GET", "/file", HttpReply{.status = 302, .headers = {{"Location", "file://" + file.string()}}});
    EXPECT_EQ(answerTo({.url = server.url("/file")}).status, 302);
    server.on("GET", "/loop", HttpReply{.status = 302, .headers = {{"Location", "/loop"}}});
    EXPECT_EQ(answerTo({.url = server.url("/loop")}).status, 302);
    EXPECT_EQ(server.requests("/loop").size(), std::size_t(mostRedirects + 1));
}

TEST(RedirectRule, LeavesCredentialsBehindOffTheirOrigin) {
    const HttpRequest asked{.url = "https://books.example/feed",
                            .headers = {{"Authorization", "Bearer t"}, {"Accept", "*/*"}, {"Range", "bytes=0-"}}};
    struct Case {
        const char* location;
        bool keepsCredentials;
    };
    for (const auto& [location, keeps] :
         {Case{"/feed/", true}, Case{"https://books.example:443/a", true}, Case{"https://BOOKS.example/a", true},
          Case{"http://books.example/a", false}, Case{"https://books.example:8443/a", false},
          Case{"https://cdn.example/a", false}, Case{"//cdn.example/a", false}}) {
        RedirectTrail trail(asked.url);
        const auto next = redirected(asked, 302, location, trail);
        ASSERT_TRUE(next) << location;
        const bool kept =
            std::ranges::any_of(next->headers, [](const auto& header) { return header.first == "Authorization"; });
        EXPECT_EQ(kept, keeps) << location;
        EXPECT_EQ(next->headers.size(), keeps ? 3u : 2u) << location;
    }

    // From http to https on the same host is an upgrade; the way back, or anywhere after it, is not.
    const HttpRequest plain{.url = "http://books.example/feed", .headers = {{"x-access-token", "t"}}};
    RedirectTrail elsewhere(plain.url);
    EXPECT_THAT(redirected(plain, 301, "https://books.example:8443/feed", elsewhere)->headers, testing::IsEmpty());
    RedirectTrail trail(plain.url);
    auto next = redirected(plain, 301, "https://books.example/feed", trail);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->headers.size(), 1u);
    next = redirected(*next, 302, "http://books.example/feed", trail);
    ASSERT_TRUE(next);
    EXPECT_THAT(next->headers, testing::IsEmpty());
    next = redirected(*next, 302, "https://books.example/feed", trail);
    ASSERT_TRUE(next);
    EXPECT_THAT(next->headers, testing::IsEmpty());

    for (const char* location : {"file:///etc/passwd", "ftp://books.example/a", "javascript:alert(1)", ""}) {
        RedirectTrail fresh(asked.url);
        EXPECT_FALSE(redirected(asked, 302, location, fresh)) << location;
    }
    RedirectTrail fresh(asked.url);
    EXPECT_FALSE(redirected(asked, 300, "/a", fresh));
    EXPECT_FALSE(redirected(asked, 304, "/a", fresh));
}

TEST(RedirectRule, SendsAFormOnAsBrowsersDo) {
    const HttpRequest form{.method = "POST",
                           .url = "https://books.example/login",
                           .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                           .body = "user=a"};
    for (const auto& [status, method] :
         {std::pair{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}, {308, "POST"}}) {
        RedirectTrail trail(form.url);
        const auto next = redirected(form, status, "/next", trail);
        ASSERT_TRUE(next) << status;
        EXPECT_EQ(next->method, method) << status;
        EXPECT_EQ(next->body.empty(), next->method == "GET") << status;
        EXPECT_EQ(next->headers.empty(), next->method == "GET") << status;
    }
    RedirectTrail trail(form.url);
    EXPECT_FALSE(redirected(form, 307, "https://elsewhere.example/next", trail));
    RedirectTrail head(form.url);
    EXPECT_EQ(redirected({.method = "HEAD", .url = form.url}, 303, "/next", head)->method, "HEAD");
}

TEST(Transfers, TakeASlowLineButNotADrip) {
    test::HttpServer server;
    // About 2 KiB a second, and 50 bytes.
    server.on("GET", "/slow", HttpReply{.drip = 50ms, .dropSize = 100});
    server.on("GET", "/drip", HttpReply{.drip = 20ms});
    TransferThread transfers({.slowWindow = 500ms});
    for (const auto& [path, passes] : {std::pair{"/slow", true}, {"/drip", false}}) {
        std::promise<TransferError> ended;
        std::uint64_t received = 0;
        // Three seconds' worth of the least pace, which a slow line brings over three windows.
        transfers.start({.url = server.url(path), .mostBytes = gibibyte * 2},
                        {.onHead = [](const ResponseHead&) { return Flow::Continue; },
                         .onData =
                             [&](std::string_view bytes) {
                                 received += bytes.size();
                                 return received < 3 * leastBytesPerSecond ? Flow::Continue : Flow::Stop;
                             },
                         .onEnd = [&](const TransferError& error) { ended.set_value(error); }});
        const TransferError error = ended.get_future().get();
        EXPECT_EQ(!error, passes) << path << ": " << error.message;
        EXPECT_EQ(error.timedOut, !passes) << path;
    }
}

TEST(Transfers, CountNoPauseOfTheReaderAgainstTheServer) {
    test::HttpServer server;
    HttpReply large{std::string(64 << 10, 'x')};
    large.repeat = 8;
    server.on("GET", "/large", large);
    TransferThread transfers({.slowWindow = 200ms});
    std::promise<TransferError> ended;
    std::atomic<std::uint64_t> received = 0;
    std::atomic<bool> paused = false;
    const auto id = transfers.start({.url = server.url("/large"), .mostBytes = 1 << 20},
                                    {.onHead = [](const ResponseHead&) { return Flow::Continue; },
                                     .onData =
                                         [&](std::string_view bytes) {
                                             received += bytes.size();
                                             return paused.exchange(true) ? Flow::Continue : Flow::Pause;
                                         },
                                     .onEnd = [&](const TransferError& error) { ended.set_value(error); }});
    std::this_thread::sleep_for(1s);
    transfers.resume(id);
    const TransferError error = ended.get_future().get();
    EXPECT_FALSE(error) << error.message;
    EXPECT_EQ(received, 8u << 16);
}

/// What a transfer's handlers saw, and how it ended.
struct Outcome {
    TransferError error;
    bool headCame = false;
    std::string body;
    int redirects = 0;
};

/// Where a test acts on a transfer, with its id, where given: as it has started, on the test's thread; the rest on the
/// transfer thread.
struct Moments {
    std::function<void(TransferThread::Id)> started;
    std::function<void(TransferThread::Id)> redirect;
    std::function<void(TransferThread::Id)> head;
    std::function<void(TransferThread::Id)> data;
    Flow afterHead = Flow::Continue;
};

Outcome transferTo(TransferThread& transfers, HttpRequest request, const Moments& at = {}) {
    std::promise<TransferThread::Id> started;
    const std::shared_future<TransferThread::Id> id = started.get_future().share();
    const auto call = [&](const std::function<void(TransferThread::Id)>& moment) {
        if (moment)
            moment(id.get());
    };
    std::promise<void> ended;
    Outcome outcome;
    TransferHandlers handlers{.onHead =
                                  [&](const ResponseHead&) {
                                      outcome.headCame = true;
                                      call(at.head);
                                      return at.afterHead;
                                  },
                              .onData =
                                  [&](std::string_view bytes) {
                                      outcome.body += bytes;
                                      call(at.data);
                                      return Flow::Continue;
                                  },
                              .onEnd =
                                  [&](const TransferError& error) {
                                      outcome.error = error;
                                      ended.set_value();
                                  },
                              .onRedirect =
                                  [&](const ResponseHead& head) {
                                      EXPECT_EQ(head.status, 302);
                                      ++outcome.redirects;
                                      call(at.redirect);
                                  }};
    started.set_value(transfers.start(std::move(request), std::move(handlers)));
    call(at.started);
    ended.get_future().get();
    return outcome;
}

// A cancel, or a deadline, ends a transfer wherever it comes, and no hop goes out after it: the next hop of a
// redirect starts after what was asked as the last one ended.
TEST(Transfers, EndWhereverTheyAreCancelledOrOverdue) {
    test::HttpServer server;
    TransferThread transfers({});
    server.on("GET", "/first", HttpReply{.status = 302, .headers = {{"Location", "/second"}}});
    server.on("GET", "/second", HttpReply{"moved"});
    server.on("GET", "/small", HttpReply{"fine"});
    server.on("GET", "/endless", HttpReply{.drip = 20ms, .dropSize = 100, .withoutLength = true});
    std::promise<TransferThread::Id> held;
    const std::shared_future<TransferThread::Id> heldId = held.get_future().share();
    server.on("GET", "/held", [&](const test::HttpRequest&) {
        transfers.cancel(heldId.get());
        std::this_thread::sleep_for(300ms);
        return HttpReply{"late"};
    });

    const Outcome followed = transferTo(transfers, {.url = server.url("/first")});
    EXPECT_FALSE(followed.error) << followed.error.message;
    EXPECT_EQ(followed.body, "moved");
    EXPECT_EQ(followed.redirects, 1);
    ASSERT_EQ(server.requests("/second").size(), 1u);

    const auto cancel = [&](TransferThread::Id id) { transfers.cancel(id); };
    struct Case {
        const char* name;
        std::string path;
        Moments at;
        bool headCame = false;
        std::chrono::seconds deadline{0};
    };
    const std::vector<Case> cases{
        {"before the head", "/held", {.started = [&](TransferThread::Id id) { held.set_value(id); }}},
        {"at a redirect", "/first", {.redirect = cancel}},
        {"overdue at a redirect",
         "/first",
         {.redirect = [](TransferThread::Id) { std::this_thread::sleep_for(1500ms); }},
         false,
         1s},
        {"paused", "/small", {.head = cancel, .afterHead = Flow::Pause}, true},
        {"within the body", "/endless", {.data = cancel}, true},
    };
    for (const auto& [name, path, at, headCame, deadline] : cases) {
        const auto began = std::chrono::steady_clock::now();
        const Outcome outcome = transferTo(transfers, {.url = server.url(path), .deadline = deadline}, at);
        EXPECT_EQ(outcome.error.timedOut, deadline.count() > 0) << name << ": " << outcome.error.message;
        if (deadline.count() == 0) {
            EXPECT_EQ(outcome.error.message, "The transfer was cancelled.") << name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << name;
        EXPECT_EQ(outcome.headCame, headCame) << name;
        EXPECT_EQ(server.requests("/second").size(), 1u) << name << ": the next hop went out after its transfer ended";
        const Outcome good = transferTo(transfers, {.url = server.url("/small")});
        EXPECT_EQ(good.body, "fine") << name << ": " << good.error.message;
    }
}

TEST(Downloads, AreBoundedTakenAsSentAndRedirected) {
    test::HttpServer server;
    server.on("GET", "/endless", test::endlessReply());
    server.on("GET", "/packed", test::gzipBomb(gibibyte / 4));
    server.on("GET", "/moved", HttpReply{.status = 302, .headers = {{"Location", "/voice"}}});
    server.on("GET", "/voice", HttpReply{"voice"});
    const auto download = [&](const std::string& path, std::uint64_t most) {
        std::string bytes;
        const bool whole =
            downloadHttp({.url = server.url(path), .headers = {{"Authorization", "Basic a"}}, .mostBytes = most}, {},
                         [&](std::string_view piece, std::uint64_t) {
                             bytes += piece;
                             return true;
                         })
                .complete;
        return std::pair{whole, bytes};
    };
    const auto [endless, taken] = download("/endless", 1 << 20);
    EXPECT_FALSE(endless);
    EXPECT_LE(taken.size(), std::size_t{1} << 20);

    // Packed although it was asked for as it is, with the length of what was sent: that is not the file.
    const auto [packed, asSent] = download("/packed", gibibyte);
    EXPECT_FALSE(packed);
    EXPECT_THAT(asSent, testing::IsEmpty());
    EXPECT_EQ(server.requests("/packed").at(0).header("Accept-Encoding"), "identity");

    EXPECT_EQ(download("/moved", 1 << 20), std::pair(true, std::string("voice")));
    EXPECT_EQ(server.requests("/voice").at(0).header("Authorization"), "Basic a");
}

} // namespace
} // namespace lq
