#include "account/data_sync_queue.h"
#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "support/http_server.h"

#include <datasync/datasync.h>
#include <giomm/init.h>
#include <gmock/gmock.h>

namespace lq {
namespace {

TEST(DataSyncQueue, SendsTheTokenAndGivesEachRequestItsOwnAnswer) {
    // The C++ types of requests, which the program has from GTK.
    Gio::init();
    test::HttpServer server;
    const auto gate = std::make_shared<test::Gate>();
    server.on("GET", "*", [gate](const test::HttpRequest& request) {
        return request.path.ends_with("/slow/") ? test::HttpReply{.status = 500, .gate = gate}
                                                : test::HttpReply{.status = 404};
    });
    LQDataSyncQueue::start();
    datasync_lumenquill_setBaseUrl(server.url("/").c_str());
    datasync_lumenquill_setDeviceId("a:b");
    for (const char* name : {"slow", "own"})
        datasync_lumenquill_addTextSetting("group", name, "");

    std::vector<bool> answers;
    const auto note = [&](bool applied) { answers.push_back(applied); };
    EXPECT_FALSE(LQDataSyncQueue::syncWith("group", "slow", note));
    LQDataSyncQueue::setQuorvinIdTokenWith("secret");
    LQDataSyncQueue::setClientIdWith("client", "1", 1, false);
    ASSERT_TRUE(LQDataSyncQueue::syncWith("group", "slow", note));

    // The client's own request ends first, and must not be taken for the screen's.
    ASSERT_TRUE(datasync_lumenquill_syncSetting("group", "own"));
    bool probed = false;
    ASSERT_TRUE(test::eventually([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(LQDataSyncQueue::fetchMetaWith("group", [&](bool) { probed = true; }));
    ASSERT_TRUE(test::eventually([&] { return probed; }));
    EXPECT_THAT(answers, testing::IsEmpty());
    gate->open();
    ASSERT_TRUE(test::eventually([&] { return !answers.empty(); }));
    EXPECT_THAT(answers, testing::ElementsAre(false));

    for (const test::HttpRequest& request : server.requests()) {
        EXPECT_EQ(request.header("x-access-token"), "secret");
        EXPECT_EQ(request.header("x-deviceid"), "a:b");
    }
}

std::string settingText(const char* group, const char* name) {
    char* text = nullptr;
    const bool found = datasync_lumenquill_getSettingText(group, name, &text, 0);
    const std::string kept = found && text ? text : "";
    datasync_lumenquill_freeString(&text);
    return kept;
}

TEST(DataSyncQueue, LeavesTheStoreAsItWasWhenAnAnswerIsPastItsBound) {
    Gio::init();
    test::HttpServer server;
    const std::string theirs = R"({"data":"theirs","revision":3})";
    // The same answer, followed by more blanks than any answer of the service holds.
    test::HttpReply answer = test::gzipBomb(std::uint64_t{64} << 20, theirs);
    for (const char* method : {"GET", "POST"})
        server.on(method, "*", [&answer](const test::HttpRequest&) { return answer; });
    LQDataSyncQueue::start();
    datasync_lumenquill_setBaseUrl(server.url("/").c_str());
    datasync_lumenquill_setDeviceId("a:b");
    LQDataSyncQueue::setQuorvinIdTokenWith("secret");
    LQDataSyncQueue::setClientIdWith("client", "1", 1, false);
    datasync_lumenquill_addTextSetting("group", "kept", "mine");

    std::optional<bool> applied;
    ASSERT_TRUE(LQDataSyncQueue::syncWith("group", "kept", [&](bool outcome) { applied = outcome; }));
    ASSERT_TRUE(test::eventually([&] { return applied.has_value(); }));
    EXPECT_FALSE(*applied);
    EXPECT_EQ(settingText("group", "kept"), "mine");

    test::syncWithServers();
    answer = test::gzipBomb(theirs.size() + 1024, theirs);
    applied.reset();
    ASSERT_TRUE(LQDataSyncQueue::syncWith("group", "kept", [&](bool outcome) { applied = outcome; }));
    ASSERT_TRUE(test::eventually([&] { return applied.has_value(); }));
    EXPECT_TRUE(*applied);
    EXPECT_EQ(settingText("group", "kept"), "theirs");
}

} // namespace

} // namespace lq
