#include "document/conductor.h"
#include "engine/support/host_speech.h"
#include "engine/support/reader_fixture.h"
#include "foundation/text.h"
#include "support/sound.h"

#include <ust/load.h>
#include <ust/math.h>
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

test::HostSpeech speech;
std::vector<std::string>& spoken = speech.spoken;
std::deque<unsigned>& markers = speech.markers;
std::vector<std::string>& languages = speech.languages;
std::vector<bool> states;

/// A host that hears what it is to say, and reports each marker when the test says so.
class SpokenBook : public test::ReaderFixture {
protected:
    SpokenBook() {
        test::speakInto(speech);
        states.clear();
        ust_reader_playback_setOnChanged([](bool playing) { states.push_back(playing); });
    }

    /// Speaks the book from where it stands to its end, and gives each utterance's words and language.
    static std::vector<std::pair<std::string, std::string>> spokenLanguages() {
        spoken.clear();
        languages.clear();
        EXPECT_TRUE(ust_reader_playback_play());
        while (!markers.empty()) {
            const unsigned marker = markers.front();
            markers.pop_front();
            ust_reader_tts_external_onMarker(marker);
        }
        std::vector<std::pair<std::string, std::string>> said;
        for (std::size_t index = 0; index < spoken.size(); ++index)
            said.emplace_back(trimmed(spoken[index]), languages[index]);
        return said;
    }
};

/// A file of the book with one piece of its text replaced.
void replace(test::BookFiles& files, const std::string& name, const std::string& from, const std::string& to) {
    std::string& file = files[name];
    const std::size_t at = file.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << name;
    file.replace(at, from.size(), to);
}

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

TEST_F(SpokenBook, AFormulaIsSaidOnceAsMathematicsAndTheParagraphGoesOnToTheEnd) {
    ust_reader_math_setRulesDir((test::buildFolder() / "share/lumenquill/math").c_str());
    // As a converter from TeX writes them: a formula within a phrase, one that a line's text follows at once, and one
    // set apart as a table of one row.
    const test::Epub epub{
        .chapters = {"<p>In the <span><math alttext='Alternative text not available'><mi>x</mi><mi>y</mi></math></span>"
                     "-plane, lines have the form <span><math><mi>y</mi><mo>=</mo><mi>m</mi><mi>x</mi><mo>+</mo>"
                     "<mi>b</mi></math></span>, where the slope <math><mi>m</mi></math> is fixed.</p>"
                     "<math display='block'><mtable><mtr><mtd><mn>3</mn><mi>t</mi></mtd></mtr></mtable></math>"
                     "<p>After the table.</p>"}};
    ASSERT_TRUE(load(epub));
    ASSERT_TRUE(ust_reader_playback_play());
    while (!markers.empty()) {
        const unsigned marker = markers.front();
        markers.pop_front();
        ust_reader_tts_external_onMarker(marker);
    }
    std::string said;
    for (const std::string& text : spoken)
        said += text + "|";
    EXPECT_EQ(said, "In the| x y|-plane, lines have the form| y equals m x plus b|, where the slope| m|is fixed.| 3 t|"
                    "After the table.|");
    EXPECT_THAT(states, ElementsAre(true, false));
}

TEST_F(SpokenBook, AHeadingThatIsAPictureOrADrawingIsSpokenAsItsDescriptionOrTitle) {
    const std::string body = "<h1>One</h1><p>Before.</p><h2><img src='a.png' alt='A drawn bridge'/></h2><p>Between.</p>"
                             "<h2><svg xmlns='http://www.w3.org/2000/svg'><title>A drawn <tspan>river</tspan></title>"
                             "<desc>Not this</desc><rect width='4' height='4'/></svg></h2><p>After.</p>"
                             "<p><svg xmlns='http://www.w3.org/2000/svg'><title>Not a heading</title></svg>End.</p>";
    const auto said = [] {
        std::string words;
        for (const auto& [text, language] : spokenLanguages())
            words += text + "|";
        return words;
    };
    ASSERT_TRUE(load(test::Epub{.chapters = {body}}));
    EXPECT_EQ(said(), "One|Before.|A drawn bridge|Between.|A drawn river|After.|End.|");
    ASSERT_TRUE(load("a.html", test::xhtmlOf(body)));
    EXPECT_EQ(said(), "One|Before.|A drawn bridge|Between.|A drawn river|After.|End.|");
    // Reading from the heading, as a step by headings while the book plays does.
    ASSERT_TRUE(load("a.html", test::xhtmlOf(body)));
    for (int step = 0; step < 2; ++step)
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(nav_HeadingLevel3));
    EXPECT_EQ(said(), "A drawn river|After.|End.|");
}

TEST_F(SpokenBook, EachTextIsSpokenInTheLanguageThatTheBookDeclaresForIt) {
    using Said = std::vector<std::pair<std::string, std::string>>;
    using testing::Pair;

    test::BookFiles epub = test::Epub{.chapters = {"<p>He said <q>bonjour</q> twice.</p>"
                                                   "<p>Then <q xml:lang='fr'>au revoir</q> and left.</p>"
                                                   "<section lang='ar'><p>مرحبا بكم</p><p lang=''>Xyzzy</p></section>",
                                                   "<p>Shalom means peace.</p>"}}
                               .files();
    // The root's language holds for the whole file.
    replace(epub, "OEBPS/ch2.xhtml", "<html ", "<html xml:lang='he' ");
    ASSERT_TRUE(load("book.epub", epub.zipped()));
    EXPECT_THAT(spokenLanguages(),
                testing::IsSupersetOf({Pair("He said", "en"), Pair("bonjour", "en"), Pair("Then", "en"),
                                       Pair("au revoir", "fr"), Pair("and left.", "en"), Pair("مرحبا بكم", "ar"),
                                       Pair("Xyzzy", "und"), Pair("Shalom means peace.", "he")}));

    ASSERT_TRUE(load("book.xml",
                     "<dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' xml:lang='de'><book><bodymatter>"
                     "<level1><p>Guten Tag.</p><p xml:lang='en_gb'>Good day.</p>"
                     "<p>Sie sagte <q xml:lang='fr'>merci</q> und ging.</p></level1></bodymatter></book></dtbook>",
                     "application/x-daisy3-dtbook"));
    EXPECT_EQ(
        spokenLanguages(),
        (Said{
            {"Guten Tag.", "de"}, {"Good day.", "en-GB"}, {"Sie sagte", "de"}, {"merci", "fr"}, {"und ging.", "de"}}));

    // In place of their narration, with the language of their metadata and of the elements of their text.
    const test::TalkingBook talking{
        .chapters = {{{{"Title", 1}, {"Hej då", 1}, {"Goodbye", 1}}, test::mp3Of({{400, 3}})}}};
    test::BookFiles daisy202 = talking.daisy202();
    // As ISO 639-2 writes it, which many DAISY 2.02 books do.
    replace(daisy202, "ncc.html", "<head>", "<head><meta name='dc:language' content='swe'/>");
    replace(daisy202, "text.html", "id='p3'", "id='p3' lang='en'");
    test::BookFiles daisy3 = talking.daisy3();
    replace(daisy3, "book.opf", "<dc-metadata>", "<dc-metadata><dc:Language>sv-FI</dc:Language>");
    replace(daisy3, "text.xml", "id='p3'", "id='p3' xml:lang='en'");
    for (const auto& [name, files, swedish] :
         {std::tuple{"book.zip", daisy202, "sv"}, std::tuple{"dtbook.zip", daisy3, "sv-FI"}}) {
        ASSERT_TRUE(load(name, files.zipped())) << name;
        ust_reader_load_setReplaceMp3WithTTS(true);
        EXPECT_EQ(spokenLanguages(), (Said{{"Title", swedish}, {"Hej då", swedish}, {"Goodbye", "en"}})) << name;
        ust_reader_load_setReplaceMp3WithTTS(false);
    }

    // Word gives each run its language, and an Arabic one its own for right-to-left letters: a paragraph is spoken
    // in the language of most of its letters.
    const std::filesystem::path fixtures = test::sourceFolder() / "tests/engine/audio/languages";
    ASSERT_TRUE(load("languages.docx", test::readFile(fixtures / "languages-from-fodt.docx")));
    EXPECT_THAT(spokenLanguages(), testing::IsSupersetOf({Pair(testing::StartsWith("An English paragraph"), "en-US"),
                                                          Pair(testing::StartsWith("Un paragraphe"), "fr-FR"),
                                                          Pair(testing::StartsWith("فقرة"), "ar-SA")}));

    // A PDF names one language for all of its text, or none.
    const std::filesystem::path pdfs = test::sourceFolder() / "tests/engine/office/pdf";
    ASSERT_TRUE(load("writer.pdf", test::readFile(pdfs / "hyphen-writer-de.pdf")));
    for (const auto& [text, language] : spokenLanguages())
        EXPECT_EQ(language, "de-DE") << text;
    ASSERT_TRUE(load("latex.pdf", test::readFile(pdfs / "para-latex.pdf")));
    for (const auto& [text, language] : spokenLanguages())
        EXPECT_EQ(language, "") << text;
}

} // namespace
} // namespace ust
