#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "platform/sound_player.h"
#include "support/folders.h"
#include "support/open_watch.h"
#include "support/sink_recorder.h"
#include "support/sound.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using test::eventually;
using test::HttpReply;

// A library's sample of a book is fetched by the rules of every answer, not by GStreamer: what breaks them plays
// nothing and ends, and the good sample after it is heard.
TEST(SoundPlayer, PlaysARecordingFromTheWebOnlyAsTheRulesOfEveryAnswerAllow) {
    test::shortenThePaceRule("1");
    test::HttpServer server;
    const test::TempFolder folder;
    const auto privateFile = folder.write("private.mp3", test::mp3Of({{440, 1}}));
    const test::OpenWatch watch(privateFile);
    server.on("GET", "/endless.mp3", test::endlessReply());
    server.on("GET", "/drip.mp3", HttpReply{.drip = std::chrono::milliseconds(50)});
    server.on("GET", "/local.mp3", HttpReply::redirect("file://" + privateFile.string()));
    server.on("GET", "/sample.mp3", HttpReply{test::mp3Of({{600, 1}})});

    SoundPlayer player;
    int ends = 0;
    player.ended.connect([&] { ++ends; });
    EXPECT_FALSE(player.playFromWeb("file://" + privateFile.string()));
    const test::SinkRecorder sink;
    for (const char* path : {"/endless.mp3", "/drip.mp3", "/local.mp3"}) {
        const int before = ends;
        EXPECT_TRUE(player.playFromWeb(server.url(path))) << path;
        EXPECT_TRUE(eventually([&] { return ends > before; }, std::chrono::seconds(20))) << path;
    }
    EXPECT_TRUE(sink.tones().empty());
    EXPECT_FALSE(watch.opened());

    EXPECT_TRUE(player.playFromWeb(server.url("/sample.mp3")));
    EXPECT_TRUE(eventually([&] { return !sink.tones().empty(); }));
    EXPECT_NEAR(sink.tones().front().hertz, 600, 20);
    for (const test::HttpRequest& request : server.requests())
        EXPECT_THAT(request.header("User-Agent"), testing::StartsWith("Lumenquill/")) << request.path;

    // Stopped while it is fetched, it plays nothing.
    server.on("GET", "/slow.mp3", HttpReply{.body = test::mp3Of({{800, 1}}), .delay = std::chrono::milliseconds(500)});
    EXPECT_TRUE(player.playFromWeb(server.url("/slow.mp3")));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
} // namespace lq
