#include "app/support/running_app.h"
#include "platform/system_synthesiser.h"
#include "support/sink_recorder.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using test::eventually;
using testing::ElementsAre;

class Speech : public testing::Test {
protected:
    Speech() {
        voice.markReached.connect([this](std::size_t mark) { marks.push_back(mark); });
        voice.finished.connect([this] { ++finishes; });
    }

    const Utterance twoSentences{.text = "One <ends> here. Another follows slowly.",
                                 .marks = {{4}, {11}, {17, true}, {25}, {33}}};
    SystemSynthesiser voice{SystemSynthesiser::Role::Reading};
    std::vector<std::size_t> marks;
    int finishes = 0;
};

TEST_F(Speech, IsHeardAndReportsEveryWordAlsoAfterAFullStop) {
    const test::SinkRecorder sink;
    voice.speak(twoSentences);
    ASSERT_TRUE(eventually([&] { return finishes > 0; }));
    EXPECT_THAT(marks, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_GT(std::ranges::max(sink.samples()), 1000);
}

TEST_F(Speech, ReportsNothingMoreOfAStoppedUtterance) {
    voice.speak(twoSentences);
    ASSERT_TRUE(eventually([&] { return !marks.empty(); }));
    voice.stop();
    marks.clear();
    finishes = 0;
    voice.speak({.text = "Just two", .marks = {{5}}});
    ASSERT_TRUE(eventually([&] { return finishes > 0; }));
    EXPECT_THAT(marks, ElementsAre(0));
}

TEST_F(Speech, GoesOnAfterAScreenReaderHasInterruptedIt) {
    voice.speak(twoSentences);
    ASSERT_TRUE(eventually([&] { return !marks.empty(); }));
    test::outputOf({"spd-say", "--priority", "message", "Pause button"});
    ASSERT_TRUE(eventually([&] { return finishes > 0; }));
    EXPECT_THAT(marks, ElementsAre(0, 1, 2, 3, 4));
}

} // namespace
} // namespace lq
