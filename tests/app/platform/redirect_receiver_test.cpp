#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "platform/redirect_receiver.h"
#include "platform/request_head.h"

#include <arpa/inet.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;
using State = RequestHead::State;

TEST(RequestHead, ReadsTheRequestLineOfAGetAndRefusesWhatNoByteCanMend) {
    struct Case {
        const char* bytes;
        State state;
        const char* target = "";
    };
    const Case cases[] = {
        {"GET /done?code=a%20b&state=s HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nCookie: x=\xC3\xA9\r\n\r\n", State::Complete,
         "/done?code=a%20b&state=s"},
        {"\r\nGET /done HTTP/1.0\n\nmore after the head", State::Complete, "/done"},
        {"GET http://127.0.0.1:8080/done?code=c HTTP/1.1\r\n\r\n", State::Complete, "/done?code=c"},
        {"GET HTTP://127.0.0.1:8080?code=c HTTP/1.1\r\n\r\n", State::Complete, "/?code=c"},
        {"POST /done HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", State::Complete, "/done"},
        {"", State::Incomplete},
        {"GET /done?code=", State::Incomplete},
        {"GET /done HTTP/1.1\r\nHost: 127.0.0.1\r\n", State::Incomplete},
        {"GET /done HTTP/1.1\r\nHost: 127.0.0.1\r", State::Incomplete},
        {"GET /done\r\n\r\n", State::Malformed},
        {"GET /done HTTP/2.0\r\n\r\n", State::Malformed},
        {"GET /a b HTTP/1.1\r\n\r\n", State::Malformed},
        {"GET  /done HTTP/1.1\r\n\r\n", State::Malformed},
        {"GET /d\xC3\xA9 HTTP/1.1\r\n\r\n", State::Malformed},
        {"GET * HTTP/1.1\r\n\r\n", State::Malformed},
        {"GET ftp://host/done HTTP/1.1\r\n\r\n", State::Malformed},
        {"G(T /done HTTP/1.1\r\n\r\n", State::Malformed},
        {"GET /done HTTP/1.1\r\nNo colon here\r\n\r\n", State::Malformed},
        {"GET /done HTTP/1.1\r\nHost : x\r\n\r\n", State::Malformed},
        {"GET /done HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", State::Malformed},
        // What a browser sends to an https address: no line of HTTP will follow.
        {"\x16\x03\x01\x02\x00\x01", State::Malformed},
        {"GET /done HTTP/1.1\r\nA: \x01", State::Malformed},
    };
    for (const auto& [bytes, state, target] : cases) {
        const RequestHead head = readRequestHead(bytes);
        EXPECT_EQ(head.state, state) << bytes;
        if (state == State::Complete) {
            EXPECT_EQ(head.target, target) << bytes;
        }
    }
}

/// A receiver on a free loopback port, whose pace rule gives a head two seconds, and a client that talks to it from a
/// thread of its own while this thread runs the main loop, as the application's does.
class Receiver : public testing::Test {
protected:
    static void SetUpTestSuite() { test::shortenThePaceRule("2"); }

    /// What the receiver answers to `bytes`, sent in pieces of `piece` bytes at most, `pause` apart, until the answer
    /// comes; the client never closes its side first.
    std::string exchange(const std::string& bytes, std::size_t piece = 1 << 16, std::chrono::milliseconds pause = 0ms) {
        sent = 0;
        auto answer = std::async(std::launch::async, [&] { return talk(bytes, piece, pause); });
        EXPECT_TRUE(test::eventually([&] { return answer.wait_for(0ms) == std::future_status::ready; }, 20s));
        return answer.get();
    }

    int port() const { return std::stoi(receiver.uri().substr(receiver.uri().rfind(':') + 1)); }

    std::string talk(const std::string& bytes, std::size_t piece, std::chrono::milliseconds pause) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port()))};
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(socket);
            return "refused";
        }
        char buffer[4096];
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::string_view part = std::string_view(bytes).substr(at, piece);
            if (send(socket, part.data(), part.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(part.size()))
                break;
            sent += part.size();
            std::this_thread::sleep_for(pause);
            if (recv(socket, buffer, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
                break;
        }
        std::string answer;
        for (ssize_t count; (count = recv(socket, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(count));
        close(socket);
        return answer;
    }

    std::vector<std::string> delivered;
    std::atomic<std::size_t> sent = 0;
    RedirectReceiver receiver{"http://127.0.0.1:0/done", "Signed in: you may close this page.",
                              [this](const std::string& uri) {
                                  delivered.push_back(uri);
                                  return uri.find("state=s") != std::string::npos;
                              }};
};

TEST_F(Receiver, TakesTheBrowsersWayBackAndAnswersAnyOtherRequestWithAnError) {
    ASSERT_THAT(receiver.uri(), testing::MatchesRegex("http://127\\.0\\.0\\.1:[1-9][0-9]*/done"));
    const std::string origin = receiver.uri().substr(0, receiver.uri().size() - 5);
    // The address is the one given out, whatever the request says of its host.
    EXPECT_THAT(exchange("GET /done?code=c&state=s HTTP/1.1\r\nHost: elsewhere.example\r\n\r\n"),
                testing::AllOf(testing::StartsWith("HTTP/1.1 200 "), testing::EndsWith("you may close this page.")));
    EXPECT_THAT(delivered, testing::ElementsAre(origin + "/done?code=c&state=s"));
    // One that is not awaited does not end the wait.
    EXPECT_THAT(exchange("GET /done?code=c&state=forged HTTP/1.1\r\n\r\n"), testing::StartsWith("HTTP/1.1 400 "));
    EXPECT_EQ(delivered.size(), 2u);

    for (const auto& [bytes, status] : {std::pair{"GET /done?state=s HTTP/9.9\r\n\r\n", "400"},
                                        {"POST /done?state=s HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "405"},
                                        {"\x16\x03\x01\x02\x00\x01\x00", "400"}}) {
        EXPECT_THAT(exchange(bytes), testing::StartsWith(std::string("HTTP/1.1 ") + status + ' ')) << bytes;
    }
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(Receiver, StopsReadingAHeadPastItsBoundAndEndsASlowSender) {
    // Read whole, it would take 100 MB.
    const std::string endless = "GET /done?state=s HTTP/1.1\r\n" + std::string(100 << 20, 'x');
    EXPECT_THAT(exchange(endless), testing::StartsWith("HTTP/1.1 431 "));
    EXPECT_LT(sent.load(), std::size_t{16} << 20) << "the receiver read on";

    // The head must come whole within the pace rule's window, here two seconds, however it is cut.
    const std::string head = "GET /done?state=s HTTP/1.1\r\nX-Long: " + std::string(500, 'y') + "\r\n\r\n";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THAT(exchange(head, 1, 20ms), testing::StartsWith("HTTP/1.1 408 "));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_LT(sent.load(), head.size());
    EXPECT_TRUE(delivered.empty());
    EXPECT_THAT(exchange(head, head.size() / 10 + 1, 50ms), testing::StartsWith("HTTP/1.1 200 "));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(Receiver, TakesOnlyAFewConnectionsAtOnceAndNoneOnceItHasGone) {
    // One at a time, each taken before the next comes, and all within the time that a head may take.
    std::vector<int> idle;
    for (int count = 0; count < RedirectReceiver::mostVisits + 4; ++count) {
        idle.push_back(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port()))};
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(idle.back(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Not lengthened under a sanitizer, unlike the waits of `eventually`.
        for (const auto until = std::chrono::steady_clock::now() + 20ms; std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(2ms);
            while (g_main_context_iteration(nullptr, false)) {
            }
        }
    }
    // Those past the few are closed at once, while the others wait for their heads.
    int closed = 0;
    for (const int socket : idle) {
        char byte;
        closed += recv(socket, &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
    }
    EXPECT_EQ(closed, 4);
    for (const int socket : idle)
        close(socket);
    test::eventually([] { return false; }, 300ms);
    EXPECT_THAT(exchange("GET /done?state=s HTTP/1.1\r\n\r\n"), testing::StartsWith("HTTP/1.1 200 "));

    // Once the sign-in has gone, its port is closed.
    std::string address;
    {
        address = RedirectReceiver("http://127.0.0.1:0/other", "", [](const std::string&) { return true; }).uri();
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in gone{.sin_family = AF_INET,
                     .sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))))};
    gone.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(connect(socket, reinterpret_cast<sockaddr*>(&gone), sizeof gone), 0);
    close(socket);
}

} // namespace
} // namespace lq
