#include "app/support/running_app.h"
#include "reader/utterance_queue.h"

#include <gmock/gmock.h>
#include <ust/speech.h>

namespace lq {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using testing::ElementsAre;

struct ScriptedSynthesiser : Synthesiser {
    void speak(Utterance utterance) override { spoken.push_back(std::move(utterance)); }
    void stop() override {}

    std::vector<Utterance> spoken;
};

class Utterances : public testing::Test {
protected:
    void speak(const std::string& text, std::vector<unsigned> markers) {
        constexpr unsigned noSentences[] = {UST_END_OF_MARKERS};
        markers.push_back(UST_END_OF_MARKERS);
        queue.speak(text, markers.data(), noSentences, {}, 0ms);
    }

    void onMarker(unsigned marker) {
        reported.push_back(marker);
        if (afterMarker)
            std::exchange(afterMarker, {})();
    }

    ScriptedSynthesiser voice;
    std::vector<unsigned> reported;
    std::function<void()> afterMarker;
    int stops = 0;
    UtteranceQueue queue{voice, {[this](unsigned marker) { onMarker(marker); }, [this] { ++stops; }}};
};

TEST_F(Utterances, FollowEachOtherAndFillInMarksThatWereLeftOut) {
    speak("one two three", {0x10004, 0x20008, 0x3000C});
    speak("no markers", {});
    ASSERT_EQ(voice.spoken.size(), 1u);
    voice.markReached(1);
    EXPECT_THAT(reported, ElementsAre(0x10004, 0x20008));
    voice.finished();
    ASSERT_TRUE(eventually([&] { return voice.spoken.size() == 2; }));
    voice.finished();
    EXPECT_THAT(reported, ElementsAre(0x10004, 0x20008, 0x3000C, UST_END_OF_MARKERS));
}

TEST_F(Utterances, KeepTheirOffsetsBeyond64Kilobytes) {
    speak(std::string(70000, 'a'), {0x10000 | 60000, 0x20000 | 66000 % 65536, 0x30000 | 69999 % 65536});
    using testing::Field;
    EXPECT_THAT(voice.spoken.at(0).marks,
                ElementsAre(Field(&SpeechMark::byteOffset, 60000), Field(&SpeechMark::byteOffset, 66000)));
}

TEST_F(Utterances, SurviveAReportThatStopsThemAndQueuesAnother) {
    speak("one two three", {4, 8, 12});
    afterMarker = [this] {
        queue.stop();
        speak("a b c", {2, 4, 4});
    };
    voice.markReached(1);
    EXPECT_THAT(reported, ElementsAre(4));
}

TEST_F(Utterances, ReportSeveralStopsOnceAndIgnoreLateNotifications) {
    speak("one two", {4, 6});
    queue.stop();
    queue.stop();
    voice.markReached(0);
    voice.finished();
    ASSERT_TRUE(eventually([&] { return stops > 0; }));
    EXPECT_FALSE(eventually([&] { return stops > 1; }, 400ms));
    EXPECT_THAT(reported, testing::IsEmpty());
}

} // namespace
} // namespace lq
