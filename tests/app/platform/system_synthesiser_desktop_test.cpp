#include "app/support/running_app.h"
#include "platform/system_synthesiser.h"
#include "support/sink_recorder.h"
#include "support/synthesiser_log.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using test::eventually;
using testing::ElementsAre;
using testing::Pair;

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

TEST_F(Speech, SpeaksATextInAVoiceOfItsLanguageAndElseInTheChosenOne) {
    const test::SynthesiserLog log;
    const SpeechStyle chosen{.voice = {"", "en-GB"}};
    const std::pair<const char*, const char*> texts[] = {
        {"مرحبا بكم في البيت", "ar"},
        {"Color me surprised", "en-US"},
        {"nuqneH", "tlh"},
        {"Shalom", "he-IL"},
        {"Bonjour", "fr"},
        {"Not known", "und"},
        {"Back home", ""},
    };
    for (const auto& [text, language] : texts) {
        finishes = 0;
        voice.speak({.text = text, .style = chosen, .language = language});
        ASSERT_TRUE(eventually([&] { return finishes > 0; })) << text;
    }
    // The reader's voice speaks the language that it is of, and those that no voice of the synthesiser speaks.
    EXPECT_THAT(log.textsAndVoices(), ElementsAre(Pair("مرحبا بكم في البيت", "ar"), Pair("Color me surprised", "en-gb"),
                                                  Pair("nuqneH", "en-gb"), Pair("Shalom", "he"), Pair("Bonjour", "fr"),
                                                  Pair("Not known", "en-gb"), Pair("Back home", "en-gb")));
}

} // namespace
} // namespace lq
