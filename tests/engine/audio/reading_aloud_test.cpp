#include "document/conductor.h"
#include "engine/support/reader_fixture.h"
#include "support/sound.h"

#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>
#include <ust/speech.h>

namespace ust {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

class Mp3Book : public test::ReaderFixture {
protected:
    static std::vector<std::string> sections() {
        std::vector<std::string> names;
        for (const Section& section : Conductor::instance().document()->sections)
            names.push_back(section.id);
        return names;
    }

    const std::string shortFile = test::mp3Of({{300, 0.4}});
};

TEST_F(Mp3Book, APlaylistNumbersItsLinesAndCutsItsFilesIntoClips) {
    folder.write("long 100%.mp3", test::mp3Of({{300, 12.7}}));
    folder.write("exact.mp3", test::mp3Of({{300, 10.5}}));
    ASSERT_TRUE(load("list.m3u", "\xEF\xBB\xBF#EXTM3U\r\nlong 100%.mp3\r\nmissing.mp3\n\nexact.mp3\r\n#x\nexact.mp3"));
    EXPECT_THAT(headings(), ElementsAre("1:1", "1:4", "1:5"));
    EXPECT_TRUE(ust_reader_playback_isSoundMissing()) << "one file cannot be read";

    const DocumentPtr book = Conductor::instance().document();
    std::vector<double> ends;
    book->traverseAllSyncs<Audio>([&](const Audio& clip) {
        ends.push_back(clip.clipEnd);
        EXPECT_TRUE(clip.manifestItem && book->load(*clip.manifestItem)->open());
    });
    EXPECT_THAT(ends, ElementsAre(5, 10, DoubleNear(12.7, 0.1), 5, DoubleNear(10.5, 0.1), 5, DoubleNear(10.5, 0.1)));
}

TEST_F(Mp3Book, AnArchiveIsReadInByteOrderAndABrokenOneIsRefused) {
    const test::BookFiles files{{"Track2.mp3", shortFile},  {"cover.jpg", "x"},       {"TRACK.MP3", shortFile},
                                {"Track10.mp3", shortFile}, {"a.mp3.bak", shortFile}, {"a%20b.mp3", shortFile}};
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_FALSE(ust_reader_playback_isSoundMissing());
    EXPECT_FALSE(load("broken.zip", "no archive", "application/mp3+zip"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_FileNotFound);
    EXPECT_THAT(sections(), ElementsAre("TRACK.MP3", "Track10.mp3", "Track2.mp3", "a%20b.mp3"));
}

TEST_F(Mp3Book, SpeedAndAdvanceBelongToTheNarration) {
    EXPECT_FALSE(ust_reader_playback_setTimeSyncAdvance(0.15));
    ASSERT_TRUE(load("book.zip", test::BookFiles{{"1.mp3", shortFile}}.zipped()));
    EXPECT_FALSE(ust_reader_playback_setAudioSpeed(1));
    EXPECT_TRUE(ust_reader_playback_setAudioSpeed(1.5));
    EXPECT_TRUE(ust_reader_playback_setTimeSyncAdvance(0.15));
    EXPECT_EQ(ust_reader_playback_getAudioSpeed(), 1.5);
    EXPECT_FALSE(ust_reader_tts_external_applyLexicon("text"));

    ust_reader_load_setReplaceMp3WithTTS(true);
    EXPECT_EQ(ust_reader_playback_getAudioSpeed(), 0);
    EXPECT_TRUE(ust_reader_tts_external_applyLexicon("text"));
}

std::vector<std::string> spoken;
std::deque<unsigned> markers;
std::vector<bool> states;

/// A host that hears what it is to say, and reports each marker when the test says so.
class SpokenBook : public test::ReaderFixture {
protected:
    SpokenBook() {
        spoken.clear();
        markers.clear();
        states.clear();
        ust_reader_tts_setType(ust_reader_tts_typeExternal);
        ust_reader_tts_external_setOnSpeak([](const char* text, const unsigned* table, const unsigned*) {
            spoken.emplace_back(text);
            while (*table != UST_END_OF_MARKERS)
                markers.push_back(*table++);
        });
        ust_reader_tts_external_setOnStop([] {
            markers.clear();
            ust_reader_tts_external_onStopped();
        });
        ust_reader_playback_setOnChanged([](bool playing) { states.push_back(playing); });
    }
};

TEST_F(SpokenBook, APlainTextIsSpokenWordByWordThroughTheHost) {
    ASSERT_TRUE(load("book.txt", "Déjà vu, Dr Noël." + std::string(11, '\n') + "Ça suffit\n"));
    EXPECT_FALSE(ust_reader_playback_stop());
    ASSERT_TRUE(ust_reader_playback_play());
    EXPECT_FALSE(ust_reader_playback_play());

    std::vector<std::string> highlighted;
    while (!markers.empty()) {
        highlighted.emplace_back(ust_reader_currenttext_getWord());
        if (highlighted.size() == 2)
            ust_reader_tts_external_addLexiconWord("Dr", "Docteur");
        const unsigned marker = markers.front();
        markers.pop_front();
        ust_reader_tts_external_onMarker(marker);
    }
    EXPECT_THAT(highlighted, ElementsAre("Déjà", "vu,", "Dr", "Noël.", "Ça", "suffit"));
    EXPECT_THAT(spoken, testing::Contains("vu, Docteur Noël."));
    EXPECT_THAT(states, ElementsAre(true, false));

    ASSERT_TRUE(ust_reader_tts_external_applyLexicon("Dr No"));
    EXPECT_STREQ(ust_reader_tts_external_getLexiconText(), "Docteur No");
    ust_reader_tts_setType(ust_reader_tts_typeVocalizer);
    EXPECT_FALSE(ust_reader_playback_play());
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "suffit");
}

TEST_F(SpokenBook, SpeechInPlaceOfNarrationSpeaksEachPhraseFromWhereTheNarrationStood) {
    const test::TalkingBook book{.chapters = {{{{"First", 1}, {"Low tone", 1}}, test::mp3Of({{400, 2}})},
                                              {{{"Second", 1}, {"High tone now.", 1}}, test::mp3Of({{800, 2}})}}};
    // In DAISY 2.02 the phrases are cut into words, and in EPUB and DAISY 3 they are not.
    for (const auto& [name, files] :
         {std::pair{"book.zip", book.daisy202()}, {"book.epub", book.epub3()}, {"dtbook.zip", book.daisy3()}}) {
        SCOPED_TRACE(name);
        spoken.clear();
        states.clear();
        ASSERT_TRUE(load(name, files.zipped()));
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_EngineDefault));
        // A DAISY 2.02 text keeps the space after its words.
        const auto current = [] { return std::string(ust_reader_currenttext_get()).substr(0, 14); };
        ust_reader_load_setReplaceMp3WithTTS(true);
        EXPECT_THAT(current(), testing::StartsWith("Low tone"));
        ASSERT_TRUE(ust_reader_playback_play());
        std::vector<std::string> lit;
        while (!markers.empty()) {
            if (lit.empty() || lit.back() != current())
                lit.push_back(current());
            const unsigned marker = markers.front();
            markers.pop_front();
            ust_reader_tts_external_onMarker(marker);
        }
        EXPECT_THAT(lit, ElementsAre(testing::StartsWith("Low tone"), testing::StartsWith("Second"), "High tone now."));
        std::string said;
        for (const std::string& text : spoken)
            said += text;
        EXPECT_THAT(said, testing::AllOf(testing::StartsWith("Low tone"), testing::HasSubstr("High tone now.")));
        EXPECT_THAT(said, testing::Not(testing::HasSubstr("First")));
        EXPECT_THAT(states, ElementsAre(true, false));
    }
}

} // namespace
} // namespace ust
