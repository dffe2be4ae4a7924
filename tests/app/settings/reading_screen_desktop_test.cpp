#include "app/settings/open_book.h"
#include "app/support/running_app.h"
#include "platform/screen_reader.h"
#include "reader/reader_module.h"
#include "shell/notifications.h"
#include "support/book_builder.h"
#include "support/sound.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using ReadingScreen = OpenBook;

TEST_F(ReadingScreen, ThePlayButtonFollowsOnceSettledAndThePageLearnsOfPlayingLater) {
    open(
        {.fileType = FileType::Text,
         .id = "long",
         .title = "Long",
         .text = test::xhtmlOf("<p>" + std::string(40, 'a') + " goes on and on, and on again, for a long while.</p>")});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('long while')", "true"));
    LQReaderModule& reader = LQReaderModule::instance();
    reader.audioEngine.playAudio();
    struct Seen {
        bool playing;
        bool buttonSaysPause;
        std::string pageKnows;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(eventually([&] {
        const Seen now{reader.audioEngine.isPlaying(), offers("Pause"), evaluate("String($.reader.isPlaying)")};
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
        return now.pageKnows == "true";
    }));
    // Playing, then the button, then the page.
    const auto saw = [&](const Seen& state) { return std::ranges::find(seen, state) != seen.end(); };
    EXPECT_TRUE(saw({true, false, "false"}));
    EXPECT_TRUE(saw({true, true, "false"}));
    EXPECT_TRUE(saw({true, true, "true"}));
    reader.audioEngine.stopAudio();
    EXPECT_TRUE(pageGives("String($.reader.isPlaying)", "false"));
    EXPECT_TRUE(eventually([&] { return !offers("Pause"); }));
}

TEST_F(ReadingScreen, NarrationStoppedAndStartedAtOnceGoesOnUnremarked) {
    const test::TempFolder folder;
    const test::TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 3}}, test::mp3Of({{400, 4}})}}};
    open({.id = "tones",
          .title = "Tones",
          .locations = {{"application/x-daisy202+zip", folder.write("tones.zip", book.daisy202().zipped()), true}}});
    LQAudiEngine& player = LQReaderModule::instance().audioEngine;
    int failures = 0;
    Subscriptions counting;
    counting.add(player.narrationFailed, [&] { ++failures; });
    player.playAudio();
    ASSERT_TRUE(eventually([&] { return player.isPlaying(); }));
    // The engine reports the first start and the stop only after the new start.
    player.stopAudio();
    player.playAudio();
    EXPECT_FALSE(eventually([&] { return failures > 0 || !player.isPlaying(); }, 1500ms));
    player.stopAudio();
}

TEST_F(ReadingScreen, ScreenReaderSwitchesInABurstLayThePageOutOnce) {
    openText();
    int pages = 0;
    Subscriptions counting;
    counting.add(LQReaderModule::instance().pages.bookBufferSignal, [&](const std::string&) { ++pages; });
    const auto switchUntilLaidOut = [&](int count) {
        return eventually([&] {
            ScreenReader::instance().statusChanged();
            return eventually([&] { return pages == count; }, 500ms);
        });
    };
    ASSERT_TRUE(switchUntilLaidOut(1));
    ScreenReader::instance().statusChanged();
    EXPECT_FALSE(eventually([&] { return pages > 1; }, 1s));
    EXPECT_TRUE(switchUntilLaidOut(2));
}

} // namespace
} // namespace lq
