#include "audio/formula_words.h"
#include "audio/math_speech.h"
#include "audio/tts_engine.h"
#include "support/folders.h"

#include <atomic>
#include <future>
#include <gmock/gmock.h>
#include <thread>
#include <ust/math.h>
#include <ust/speech.h>

namespace ust {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A speech engine, and a synthesiser that passes a marker when the test says so.
class Speech : public testing::Test {
protected:
    struct Handed {
        std::string text;
        std::vector<unsigned> markers;
        std::vector<unsigned> sentenceMarkers;
    };

    Speech() { document->makeMainSeq(document->addSection("first")); }

    Text& add(std::string content) {
        auto& text = document->items.makeChild<Text>(*document->sections.back().mainSeq);
        text.content = std::move(content);
        return text;
    }

    void open() {
        document->detectFragments(false, false);
        document->calcTotals();
        engine = std::make_shared<TTSEngine>(document);
        engine->moveToStart();
        engine->playbackStateCallback = [this](bool playing) { states.push_back(playing); };
        engine->onSpeak = [this](const char* text, const unsigned* markers, const unsigned* sentenceMarkers) {
            handed.push_back({text, listOf(markers), listOf(sentenceMarkers)});
            for (const unsigned marker : handed.back().markers)
                queue.emplace_back(marker, handed.back().text.substr(marker & 0xFFFF));
        };
        engine->onStop = [this] {
            queue.clear();
            stopAsked = true;
        };
    }

    static std::vector<unsigned> listOf(const unsigned* table) {
        std::vector<unsigned> markers;
        while (*table != UST_END_OF_MARKERS)
            markers.push_back(*table++);
        return markers;
    }

    std::string highlighted() const { return std::string(engine->getPosition().fragment->text()); }

    /// Returns what is left to say of the utterance at that marker.
    std::string passMarker() {
        const auto [marker, rest] = queue.front();
        queue.pop_front();
        engine->onMarker(marker);
        if (std::exchange(stopAsked, false))
            engine->onStopped();
        return rest;
    }

    std::vector<std::string> wordsToTheEnd() {
        std::vector<std::string> words;
        while (!queue.empty()) {
            words.push_back(highlighted());
            passMarker();
        }
        return words;
    }

    DocumentPtr document = std::make_shared<Document>();
    std::shared_ptr<TTSEngine> engine;
    std::vector<Handed> handed;
    std::deque<std::pair<unsigned, std::string>> queue;
    bool stopAsked = false;
    std::vector<bool> states;
};

TEST_F(Speech, HighlightsWordByWordPastBlankLinesToTheEnd) {
    add(" ");
    add(" Éléonore déjà où. Ça va");
    for (int i = 0; i < 10; ++i)
        add(" ");
    document->makeMainSeq(document->addSection("second"));
    add(" naïve fin");
    add(" ");
    open();
    ASSERT_TRUE(engine->play());

    EXPECT_EQ(handed[0].text, "Éléonore déjà où. Ça va");
    EXPECT_THAT(handed[0].markers, ElementsAre(11, 0x10000 | 18, 0x20000 | 23, 0x30000 | 27, 0x40000 | 28));
    EXPECT_THAT(handed[0].sentenceMarkers, ElementsAre(0x20000 | 23, 0x40000 | 28));
    EXPECT_THAT(wordsToTheEnd(), ElementsAre("Éléonore", "déjà", "où", "Ça", "va", "naïve", "fin"));
    EXPECT_THAT(states, ElementsAre(true, false));
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(Speech, ALexiconEntryInMidSpeechKeepsTheHighlightRight) {
    add("Ask Dr Smith and Dr Jones");
    open();
    engine->play();
    passMarker();
    const unsigned straggler = queue.back().first;
    engine->lexicon.add("Dr", "Doctor");
    engine->resyncIfPlaying();
    EXPECT_TRUE(engine->isPlaying());
    stopAsked = false;
    engine->onStopped();
    engine->onMarker(straggler);

    EXPECT_EQ(handed.back().text, "Doctor Smith and Doctor Jones");
    for (const auto& [spoken, shown] :
         {std::pair{"Smith", "Smith"}, {"and", "and"}, {"Doctor", "Dr"}, {"Jones", "Jones"}}) {
        EXPECT_THAT(passMarker(), testing::StartsWith(spoken));
        EXPECT_EQ(highlighted(), shown);
    }
    passMarker();
    EXPECT_THAT(states, ElementsAre(true, false));
}

TEST_F(Speech, AStopHoldsAgainstARestartAndLateMarkers) {
    for (int i = 0; i < 100; ++i)
        add("two words");
    open();
    engine->play();
    EXPECT_EQ(handed.size(), 5u) << "about ten markers ahead";
    const unsigned late = queue.front().first;
    engine->resyncIfPlaying();
    engine->stopPlaying();
    engine->onMarker(late);
    engine->onStopped();
    EXPECT_THAT(queue, IsEmpty());
    EXPECT_THAT(states, ElementsAre(true, false));
}

TEST_F(Speech, MarkersWrapInAVeryLongText) {
    std::string words;
    for (int i = 0; i < 70000; ++i)
        words += "a ";
    add(words + "last");
    open();
    engine->onSpeak = [this](const char*, const unsigned* markers, const unsigned*) {
        handed.push_back({"", listOf(markers)});
    };
    engine->play();
    const std::vector<unsigned> markers = handed.at(0).markers;
    ASSERT_EQ(markers.size(), 70001u);
    EXPECT_EQ(markers[69999], (69999u - 65536) << 16 | (140000 % 65536));
    for (const unsigned marker : std::span(markers).first(70000))
        engine->onMarker(marker);
    EXPECT_EQ(highlighted(), "last");
}

TEST_F(Speech, BeginsInALongParagraphWithoutCuttingTheStretchesBefore) {
    document->longParagraphBytes = 64;
    std::string words;
    for (int word = 0; word < 100; ++word)
        words += "w" + std::to_string(word) + ' ';
    Text& text = add(words + "last");
    open();
    std::vector<const TextFragment*> stretches;
    text.forEachChild<TextFragment>([&](const TextFragment& stretch) { stretches.push_back(&stretch); });
    ASSERT_GT(stretches.size(), 4u);
    const TextFragment& late = *stretches[stretches.size() - 2];
    ASSERT_TRUE(engine->setPosition(
        DocumentPosition::atFragment(document, late.firstChild()->firstChild()->as<TextFragment>())));
    ASSERT_TRUE(engine->play());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].text, words.substr(late.offset) + "last");
    EXPECT_EQ(highlighted(), words.substr(late.offset, words.find(' ', late.offset) - late.offset));
    for (const TextFragment* before : std::span(stretches).first(stretches.size() - 2))
        EXPECT_TRUE(before->childrenDeferred() || before == stretches.front()) << before->offset;
}

TEST_F(Speech, SaysAFormulaOrElseItsAlternativeText) {
    ust_reader_math_setRulesDir((test::buildFolder() / "share/lumenquill/math").c_str());
    add("e").attributes = {
        {"class", "mathAlt"}, {"alt", "x2"}, {"original", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"}};
    add("e").attributes = {{"class", "mathAlt"}, {"alt", "y plus one"}, {"original", "<math><mi>y</math>"}};
    open();
    engine->play();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].text, " x squared");
    EXPECT_EQ(handed[1].text, "y plus one");
}

TEST_F(Speech, NeverWaitsForAFormulasWordsButHoldsWhatFollowsUntilTheMathThreadHasFoundThem) {
    ust_reader_math_setRulesDir((test::buildFolder() / "share/lumenquill/math").c_str());
    add("Before.");
    Text& formula = add("e");
    formula.attributes = {{"class", "mathAlt"}, {"original", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"}};
    add("After.");
    open();
    std::atomic<int> told = 0;
    engine->onWordsReady = [&] { ++told; };
    const auto toldTimes = [&](int times) {
        for (int tries = 0; tries < 1000 && told < times; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return told == times;
    };
    // The math thread is busy while speech reaches the formula.
    std::promise<void> release;
    math::onMathThread([busy = release.get_future().share()] { busy.wait_for(std::chrono::seconds(10)); });
    ASSERT_TRUE(engine->play());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].text, "Before.");
    EXPECT_EQ(passMarker(), ".");
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(handed.size(), 1u);

    release.set_value();
    ASSERT_TRUE(toldTimes(1));
    engine->onWordsFound();
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[1].text, " x squared");
    EXPECT_EQ(handed[2].text, "After.");
    // The words are kept for the settings they were found under.
    EXPECT_EQ(formulas::known(*document, formula), "x squared");
    ASSERT_TRUE(ust_reader_math_setSpeechVerbosity(0));
    EXPECT_EQ(formulas::known(*document, formula), std::nullopt);
    ASSERT_TRUE(ust_reader_math_setSpeechVerbosity(2));

    // Speech that stops while it holds stops at once, and a late word of the formula starts nothing.
    engine->setPosition(DocumentPosition::at(document, &formula));
    ASSERT_TRUE(engine->play());
    EXPECT_EQ(handed.size(), 3u);
    engine->stop(false);
    engine->onStopped();
    EXPECT_FALSE(engine->isPlaying());
    ASSERT_TRUE(toldTimes(2));
    engine->onWordsFound();
    EXPECT_EQ(handed.size(), 3u);
    EXPECT_THAT(states, ElementsAre(true, true, false));
}

TEST_F(Speech, ABookWithoutWordsNeverStarts) {
    add(" ");
    open();
    EXPECT_FALSE(engine->play());
    EXPECT_THAT(states, IsEmpty());
}

} // namespace
} // namespace ust
