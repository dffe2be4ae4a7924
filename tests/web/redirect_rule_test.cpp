#include "web/pace_rule.h"
#include "web/redirect_rule.h"

#include <gmock/gmock.h>

#include <string>

namespace web {
namespace {

using namespace std::chrono_literals;

Origin http(const std::string& host, int port = 80) {
    return {"http", host, port};
}

Origin https(const std::string& host, int port = 443) {
    return {"https", host, port};
}

TEST(RedirectRule, FollowsOnlyTheStatusesThatSendTheRequestOn) {
    for (int status = 100; status < 600; ++status) {
        const bool followed = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        EXPECT_EQ(isFollowedRedirect(status), followed) << status;
    }
    // Enough for a move to https, a trailing slash and a content delivery network, and short of a loop.
    EXPECT_GE(mostRedirects, 3);
    EXPECT_LE(mostRedirects, 10);
}

TEST(RedirectRule, GivesEachSchemeItsStandardPort) {
    EXPECT_EQ(standardPort("http"), 80);
    EXPECT_EQ(standardPort("https"), 443);
}

TEST(RedirectRule, KeepsCredentialsWithinTheirOriginAndItsStepToHttps) {
    const struct {
        Origin first;
        Origin target;
        bool receives;
    } cases[] = {
        {https("books.example"), https("books.example"), true},
        {http("books.example", 8080), http("books.example", 8080), true},
        // The step to https on the same host, each on its standard port.
        {http("books.example"), https("books.example"), true},
        {http("books.example"), https("books.example", 8443), false},
        {http("books.example", 8080), https("books.example"), false},
        {http("books.example"), http("books.example", 8080), false},
        {https("books.example"), https("books.example", 8443), false},
        // Back to http, or to any other host or port, is another origin.
        {https("books.example"), http("books.example"), false},
        {https("books.example"), http("books.example", 443), false},
        {https("books.example"), https("cdn.example"), false},
        {https("books.example"), https("sub.books.example"), false},
        {http("books.example"), https("cdn.example"), false},
    };
    for (const auto& [first, target, receives] : cases)
        EXPECT_EQ(mayReceiveCredentials(first, target), receives)
            << first.scheme << "://" << first.host << ":" << first.port << " to " << target.scheme << "://"
            << target.host << ":" << target.port;
}

TEST(RedirectRule, TellsAStepFromHttpsToHttpAsADowngrade) {
    EXPECT_TRUE(isDowngrade(https("books.example"), http("books.example")));
    EXPECT_TRUE(isDowngrade(https("books.example"), http("cdn.example", 8080)));
    EXPECT_FALSE(isDowngrade(http("books.example"), https("books.example")));
    EXPECT_FALSE(isDowngrade(https("books.example"), https("cdn.example")));
    EXPECT_FALSE(isDowngrade(http("books.example"), http("cdn.example")));
}

TEST(RedirectRule, PassesOnToAnyOriginOnlyWhatDescribesTheRequest) {
    for (const char* name :
         {"Accept", "accept", "ACCEPT-ENCODING", "Accept-Language", "Content-Type", "Range", "User-Agent"})
        EXPECT_TRUE(passesToAnyOrigin(name)) << name;
    for (const char* name : {"Authorization", "Cookie", "Proxy-Authorization", "x-access-token", "X-Api-Key",
                             "Accept-Charset", "Acceptx", "Range ", "", "Content-Typ"})
        EXPECT_FALSE(passesToAnyOrigin(name)) << name;
}

TEST(RedirectRule, SendsEachMethodOnAsBrowsersDo) {
    const struct {
        int status;
        const char* method;
        const char* after;
    } cases[] = {
        {301, "GET", "GET"},   {302, "GET", "GET"},   {303, "GET", "GET"},   {307, "GET", "GET"},
        {308, "GET", "GET"},   {301, "POST", "GET"},  {302, "POST", "GET"},  {303, "POST", "GET"},
        {307, "POST", "POST"}, {308, "POST", "POST"}, {301, "HEAD", "HEAD"}, {303, "HEAD", "HEAD"},
        {308, "HEAD", "HEAD"}, {301, "PUT", "PUT"},   {303, "PUT", "GET"},   {303, "DELETE", "GET"},
        {307, "PUT", "PUT"},
    };
    for (const auto& [status, method, after] : cases)
        EXPECT_EQ(methodAfter(status, method), after) << status << " " << method;
}

TEST(PaceRule, TakesASlowLineOverEachWindowButNotADrip) {
    const struct {
        std::uint64_t received;
        std::chrono::milliseconds window;
        bool keeps;
    } cases[] = {
        {1024, 1s, true},
        {1023, 1s, false},
        {0, 1s, false},
        {512, 500ms, true},
        {511, 500ms, false},
        {10 * 1024, 10s, true},
        {10 * 1024 - 1, 10s, false},
        {1 << 20, 1s, true},
        // A window too short for a whole byte asks for none.
        {0, 0ms, true},
    };
    for (const auto& [received, window, keeps] : cases)
        EXPECT_EQ(keepsPace(received, window), keeps) << received << " bytes in " << window.count() << " ms";
    // The floor is far below any real line, and one that a test lowers is judged alike.
    EXPECT_EQ(leastBytesPerSecond, 1024u);
    EXPECT_TRUE(keepsPace(100, 1s, 100));
    EXPECT_FALSE(keepsPace(99, 1s, 100));
    // A head may take more than one window, but not many.
    EXPECT_GE(windowsForAHead, 2);
    EXPECT_LE(windowsForAHead, 4);
}

} // namespace
} // namespace web
