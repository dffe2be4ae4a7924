#include "api/guard.h"
#include "engine/support/host_speech.h"
#include "engine/support/reader_fixture.h"
#include "foundation/text.h"
#include "support/sink_recorder.h"

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>
#include <ust/speech.h>

#include <condition_variable>
#include <deque>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

/// The first and third chapters are narrated, by tones of 300 and 400 Hz and of 600 and 700 Hz; the second and fourth
/// are not.
test::TalkingBook narratedInPart() {
    return {
        .chapters = {{{{"One", 0.5}, {"First tone.", 0.5}}, test::mp3Of({{300, 0.5}, {400, 0.5}})},
                     {.phrases = {{"Two"}, {"Spoken words here. And more."}, {"Second paragraph."}}, .narrated = false},
                     {{{"Three", 0.5}, {"Last tone.", 0.5}}, test::mp3Of({{600, 0.5}, {700, 0.5}})},
                     {.phrases = {{"Four"}, {"The end of the book."}}, .narrated = false}}};
}

std::mutex mutex;
std::condition_variable changed;
std::vector<bool> states;
test::HostSpeech speech;
std::vector<std::string>& spoken = speech.spoken;
std::deque<unsigned>& markers = speech.markers;

/// A host that speaks through a synthesiser of its own, whose markers the test passes on, and hears the sound server.
class NarratedInPart : public test::ReaderFixture {
protected:
    NarratedInPart() {
        states.clear();
        test::speakInto(speech);
        ust_reader_playback_setOnChanged([](bool playing) {
            const std::lock_guard lock(mutex);
            states.push_back(playing);
            changed.notify_all();
        });
        EXPECT_TRUE(load("book.epub", narratedInPart().epub3().zipped()));
    }

    static std::string current() { return std::string(ust::trimmed(ust::fromHost(ust_reader_currenttext_get()))); }

    /// Each place that the steps reach from where the book stands, with whether the narration is heard there.
    static std::vector<std::pair<std::string, bool>> walk(int mode, bool forward) {
        std::vector<std::pair<std::string, bool>> places{{current(), ust_reader_playback_usesNarration()}};
        while (forward ? ust_reader_navigation_nextOfMode(mode) : ust_reader_navigation_prevOfMode(mode))
            places.emplace_back(current(), ust_reader_playback_usesNarration());
        return places;
    }

    /// Plays from where the book stands until the playing stops by itself, passing the synthesiser's markers on as they
    /// come. Gives the texts lit on the way.
    static std::vector<std::string> playUntilStopped() {
        std::unique_lock lock(mutex);
        const std::size_t before = states.size();
        lock.unlock();
        EXPECT_TRUE(ust_reader_playback_play());
        std::vector<std::string> lit{current()};
        for (;;) {
            while (!markers.empty()) {
                const unsigned marker = markers.front();
                markers.pop_front();
                ust_reader_tts_external_onMarker(marker);
                if (current() != lit.back())
                    lit.push_back(current());
            }
            lock.lock();
            const bool stopped = changed.wait_for(lock, 10ms, [&] { return states.size() > before && !states.back(); });
            lock.unlock();
            if (current() != lit.back())
                lit.push_back(current());
            if (stopped || !ust_reader_playback_isPlaying())
                return lit;
        }
    }
};

TEST_F(NarratedInPart, EveryStepReachesEveryChapterInTheVoiceThatReadsIt) {
    using Places = std::vector<std::pair<std::string, bool>>;
    const Places phrases{{"One", true},
                         {"First tone.", true},
                         {"Two", false},
                         {"Spoken words here. And more.", false},
                         {"Second paragraph.", false},
                         {"Three", true},
                         {"Last tone.", true},
                         {"Four", false},
                         {"The end of the book.", false}};
    const Places headings{{"One", true}, {"Two", false}, {"Three", true}, {"Four", false}};
    for (const auto& [mode, places] : {std::pair{nav_EngineDefault, phrases},
                                       {nav_AudioSync, phrases},
                                       {nav_TextSync, phrases},
                                       {nav_HeadingLevel1, headings}}) {
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
        EXPECT_EQ(walk(mode, true), places) << mode;
        EXPECT_EQ(walk(mode, false), Places(places.rbegin(), places.rend())) << mode;
    }
    // Where Am I names the heading of each chapter reached.
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_HeadingLevel1));
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_HeadingLevel1));
    EXPECT_EQ(current(), "Three");
    EXPECT_EQ(ust_reader_headings_getCurrent(), 2u);
    // A step in time stops where the voice changes, both ways, and the end of the book is the end.
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "Four");
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "Last tone.");
    EXPECT_TRUE(ust_reader_playback_usesNarration());
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "Second paragraph.");
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "First tone.");
    // Speech in the second chapter counts time in words, of which it has too few for 15 seconds.
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "Two");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Time15Seconds));
    EXPECT_EQ(current(), "Three");
    EXPECT_TRUE(ust_reader_playback_usesNarration());
    // In the words of a chapter without narration, a sentence is a step of its own.
    while (current() != "Spoken words here. And more.")
        ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_EngineDefault));
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Sentence));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "And");

    // What the reader sets for one voice while the other reads is kept for it.
    EXPECT_TRUE(ust_reader_playback_setAudioSpeed(1.5));
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_HeadingLevel1));
    EXPECT_EQ(ust_reader_playback_getAudioSpeed(), 1.5);
    ust_reader_tts_external_addLexiconWord("Spoken", "Said");
    ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_HeadingLevel1));
    ASSERT_TRUE(ust_reader_tts_external_applyLexicon("Spoken words"));
    EXPECT_STREQ(ust_reader_tts_external_getLexiconText(), "Said words");
}

double reported = -1;

/// Each phrase of the book from its start, with the relative position there and the heading found at that position.
struct Place {
    std::string text;
    double position;
    unsigned heading;
    bool operator==(const Place&) const = default;
};

std::vector<Place> placesFromTheStart() {
    EXPECT_TRUE(ust_reader_relativeposition_navigateTo(0));
    std::vector<Place> places;
    do {
        const double position = ust_reader_relativeposition_get();
        places.push_back({std::string(ust::trimmed(ust::fromHost(ust_reader_currenttext_get()))), position,
                          ust_reader_relativeposition_headingAt(position)});
    } while (ust_reader_navigation_nextOfMode(nav_EngineDefault));
    return places;
}

TEST_F(NarratedInPart, EveryPlaceHasAPositionOfItsOwnThatLeadsBackToIt) {
    ust_reader_relativeposition_setOnChanged([](double, double current) { reported = current; });
    const std::vector<Place> places = placesFromTheStart();
    const std::vector<std::pair<std::string, unsigned>> chapters{
        {"One", 0},   {"First tone.", 0}, {"Two", 1},  {"Spoken words here. And more.", 1}, {"Second paragraph.", 1},
        {"Three", 2}, {"Last tone.", 2},  {"Four", 3}, {"The end of the book.", 3}};
    ASSERT_EQ(places.size(), chapters.size());
    for (std::size_t index = 0; index < places.size(); ++index) {
        EXPECT_EQ(places[index].text, chapters[index].first);
        EXPECT_EQ(places[index].heading, chapters[index].second) << places[index].text;
        EXPECT_GE(places[index].position, ust_reader_headings_getRelativePosition(chapters[index].second))
            << places[index].text;
        if (index > 0) {
            EXPECT_LT(places[index - 1].position, places[index].position) << places[index].text;
        }
    }
    EXPECT_LT(places.back().position, 1);

    // A saved place reopens there, from wherever the book stands, and the host is told the same value.
    for (const bool speechInPlace : {false, true}) {
        ust_reader_load_setReplaceMp3WithTTS(speechInPlace);
        EXPECT_EQ(placesFromTheStart(), places) << speechInPlace;
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            ASSERT_TRUE(ust_reader_relativeposition_navigateTo(place->position));
            EXPECT_EQ(current(), place->text) << speechInPlace;
            EXPECT_EQ(ust_reader_relativeposition_get(), place->position) << place->text;
            EXPECT_EQ(reported, place->position) << place->text;
            EXPECT_EQ(ust_reader_playback_usesNarration(), !speechInPlace && place->heading % 2 == 0) << place->text;
        }
    }
    ust_reader_load_setReplaceMp3WithTTS(false);

    // And so does a word within a text without narration.
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(places[3].position));
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_Sentence));
    ASSERT_STREQ(ust_reader_currenttext_getWord(), "And");
    const double word = ust_reader_relativeposition_get();
    EXPECT_GT(word, places[3].position);
    EXPECT_LT(word, places[4].position);
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(places.back().position));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(word));
    EXPECT_EQ(current(), places[3].text);
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "And");
    EXPECT_EQ(ust_reader_relativeposition_get(), word);
    ust_reader_relativeposition_setOnChanged(nullptr);
}

TEST_F(NarratedInPart, AWhollyNarratedBookKeepsItsPlacesInTime) {
    test::TalkingBook whole = narratedInPart();
    whole.chapters = {whole.chapters[0], whole.chapters[2]};
    ASSERT_TRUE(load("whole.epub", whole.epub3().zipped()));
    // Four phrases of half a second each; the first is at the start of the narration.
    const std::vector<Place> places = placesFromTheStart();
    ASSERT_EQ(places.size(), 4u);
    const std::vector<double> expected{0, 0.25, 0.5, 0.75};
    for (std::size_t index = 0; index < places.size(); ++index) {
        EXPECT_NEAR(places[index].position, expected[index], 1e-12) << places[index].text;
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(expected[index]));
        EXPECT_EQ(current(), places[index].text);
    }
}

TEST_F(NarratedInPart, PlayingGoesOnInTheOtherVoiceAtEachEdgeOfTheNarrationToTheEnd) {
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_EngineDefault));
    const test::SinkRecorder sink;
    // The narration plays to its edge, and hands over to speech there.
    EXPECT_THAT(playUntilStopped(), ElementsAre("First tone.", "Two"));
    EXPECT_TRUE(ust_reader_playback_isAtHandOver());
    EXPECT_FALSE(ust_reader_playback_isAtEnd());
    EXPECT_FALSE(ust_reader_playback_usesNarration());
    // Speech reads the chapter without narration word by word, and hands back to the narration.
    EXPECT_THAT(playUntilStopped(), ElementsAre("Two", "Spoken words here. And more.", "Second paragraph.", "Three"));
    EXPECT_TRUE(ust_reader_playback_isAtHandOver());
    EXPECT_TRUE(ust_reader_playback_usesNarration());
    std::string said;
    for (const std::string& text : spoken)
        said += text + " ";
    EXPECT_THAT(said, HasSubstr("Two Spoken words here. And more. Second paragraph."));
    EXPECT_THAT(said, testing::Not(HasSubstr("Three")));

    EXPECT_THAT(playUntilStopped(), ElementsAre("Three", "Last tone.", "Four"));
    EXPECT_THAT(playUntilStopped(), ElementsAre("Four", "The end of the book."));
    EXPECT_TRUE(ust_reader_playback_isAtEnd());
    EXPECT_FALSE(ust_reader_playback_isAtHandOver());
    EXPECT_THAT(said + spoken.back(), HasSubstr("The end of the book."));

    std::this_thread::sleep_for(300ms);
    std::vector<int> heard;
    for (const test::HeardTone& tone : sink.tones())
        heard.push_back(static_cast<int>(std::lround(tone.hertz / 100)));
    EXPECT_THAT(heard, ElementsAre(4, 6, 7));
}

} // namespace
