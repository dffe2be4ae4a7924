#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/memorystream.h"
#include "foundation/stream_handles.h"
#include "foundation/text.h"
#include "support/sound.h"

#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/position.h>

using namespace testing;

namespace {

/// The shapes that made the phrase key land on nothing: paragraphs each in a `div`, a sentence in three, a `div` with
/// words of its own, and the line breaks of a poem.
const test::Epub shapes{.chapters = {"<div><div><div><p>First sentence here. Second one.</p></div></div></div>"
                                     "<div><p>A div paragraph.</p></div><div>Bare div words.</div>"
                                     "<div><p>Last of one.</p></div>",
                                     "<h1>Poem</h1><p>Line one,<br/>line two,<br/>line three.</p><p>After.</p>"}};
const std::vector<std::string> shapesTexts{"First sentence here.", "Second one.", "A div paragraph.", "Bare div words.",
                                           "Last of one.",         "Poem",        "Line one,",        "line two,",
                                           "line three.",          "After."};

class PhraseSteps : public test::ReaderFixture {
protected:
    /// The sentence reached, or the text where it has none, as a narrated book's phrase.
    static const char* reached() {
        const char* sentence = ust_reader_currenttext_getSentence();
        return sentence && *sentence ? sentence : ust_reader_currenttext_get();
    }

    /// The program's phrase step: the engine's own through a narration, whole sentences in a book without one.
    static int phraseMode() {
        const int type = ust_reader_meta_getBookType();
        return type == bookType_textOnly || type == bookType_complexTextOnly ? nav_Sentence : nav_EngineDefault;
    }

    /// Each place that a phrase step reaches.
    static std::vector<std::string> phrases(bool forward) { return steps(phraseMode(), forward, reached); }

    /// From where the book opens on, then back from the last place.
    static std::pair<std::vector<std::string>, std::vector<std::string>> bothWays() {
        std::vector<std::string> forwards{std::string(ust::trimmed(ust::fromHost(reached())))};
        std::ranges::move(phrases(true), std::back_inserter(forwards));
        std::vector<std::string> backwards{forwards.back()};
        std::ranges::move(phrases(false), std::back_inserter(backwards));
        return {forwards, backwards};
    }
};

} // namespace

TEST_F(PhraseSteps, LandOnWordsInEveryFormatBothWays) {
    using Texts = std::vector<std::string>;
    // An empty paragraph, and one of a no-break space, between two that have words.
    const std::string wordDocument =
        test::BookFiles{
            {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                    "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
            {"word/document.xml",
             "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body><w:p><w:r>"
             "<w:t>One</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>\u00a0</w:t></w:r></w:p><w:p><w:r><w:t>Two</w:t>"
             "</w:r></w:p></w:body></w:document>"}}
            .zipped();
    const test::TalkingBook withABlankPhrase{.chapters = {{{{"One"}, {""}, {"Two"}}}, {{{"Three"}}}}};
    const struct {
        const char* name;
        std::string bytes;
        Texts texts;
    } books[] = {
        {"book.epub", shapes.files().zipped(), shapesTexts},
        {"page.html",
         "<html><body><div><div><p>One.</p></div></div><p>Line a<br/>line b</p><div>&#160;</div><p>End.</p></body>"
         "</html>",
         {"One.", "Line a line b", "End."}},
        // Lines of no-break spaces alone, as a book puts between its parts.
        {"book.txt", "First line\n\nSecond\n\u00a0\n\n\u00a0\u00a0\nThird", {"First line", "Second", "Third"}},
        {"book.xml",
         "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' version='2005-3'><head><meta "
         "name='dc:Title' content='T'/></head><book><bodymatter><level1><h1 id='h'>Title</h1><p id='a'><em "
         "id='b'>Note:</em> blah</p><list id='l'><li id='i'><p id='c'>Item text</p></li></list></level1><level1><p "
         "id='d'>End.</p></level1></bodymatter></book></dtbook>",
         {"Title", "Note: blah", "Item text", "End."}},
        {"book.docx", wordDocument, {"One", "Two"}},
        {"daisy202.zip", withABlankPhrase.daisy202().zipped(), {"One", "Two", "Three"}},
        {"daisy3.zip", withABlankPhrase.daisy3().zipped(), {"One", "Two", "Three"}},
        {"narrated.epub", withABlankPhrase.epub3().zipped(), {"One", "Two", "Three"}},
    };
    for (const auto& [name, bytes, texts] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        // A narrated book as speech reads it, on its texts.
        ust_reader_load_setReplaceMp3WithTTS(true);
        const auto [forwards, backwards] = bothWays();
        EXPECT_EQ(forwards, texts) << name;
        EXPECT_EQ(backwards, Texts(texts.rbegin(), texts.rend())) << name;
    }
}

TEST_F(PhraseSteps, LandOnEveryClipOfANarration) {
    // A clip is heard whether or not its group has words.
    using enum test::TalkingBook::Texts;
    test::TalkingBook book{.chapters = {{{{"Heading"}, {"Two"}, {""}}, test::mp3Of({{440, 3}})}, {{{"Alone"}}}}};
    book.chapters[1].texts = None;
    for (const std::string& bytes : {book.daisy202().zipped(), book.daisy3().zipped()}) {
        ASSERT_TRUE(load("book.zip", bytes));
        std::vector<double> times{ust_reader_audioposition_get()};
        while (ust_reader_navigation_nextOfMode(nav_EngineDefault))
            times.push_back(ust_reader_audioposition_get());
        EXPECT_THAT(times, ElementsAre(0, 1, 2, 3));
        EXPECT_EQ(steps(nav_EngineDefault, false, ust_reader_currenttext_get).size(), 3u);
    }
}

TEST_F(PhraseSteps, NameThePlaceThatTheReaderHasReached) {
    ASSERT_TRUE(load(shapes));
    // The book opens at its first sentence, as it is shown, and three presses lead three sentences on.
    EXPECT_STREQ(ust_reader_currenttext_getSentence(), "First sentence here.");
    for (int press = 0; press < 3; ++press)
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(phraseMode()));
    EXPECT_STREQ(ust_reader_currenttext_get(), "Bare div words.");
    ASSERT_TRUE(ust_reader_bookmark_add(7));
    EXPECT_STREQ(ust_reader_bookmark_getText(7), "Bare div words.");
    // What another device is told leads back to the same words.
    const double shared = ust_reader_relativeposition_get();
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(shared));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "Bare");
    // Where am I names the heading of the words reached.
    while (ust_reader_navigation_nextOfMode(phraseMode()) && ust::fromHost(ust_reader_currenttext_get()) != "Poem")
        ;
    EXPECT_EQ(ust_reader_headings_getCurrent(), 1u);
}

TEST_F(PhraseSteps, GoOnFromTheWordsThatAPlaceWithoutWordsIsShownAt) {
    // The start of the book, as a fraction, lies on the outermost `div`.
    ASSERT_TRUE(load(shapes));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
    ASSERT_STREQ(ust_reader_currenttext_getWord(), "First");
    ASSERT_TRUE(ust_reader_navigation_nextOfMode(phraseMode()));
    EXPECT_STREQ(ust_reader_currenttext_getSentence(), "Second one.");
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
    EXPECT_FALSE(ust_reader_navigation_prevOfMode(phraseMode()));
}

TEST_F(PhraseSteps, ABookWithoutWordsOpensAtItsFirstPlace) {
    ASSERT_TRUE(load({.chapters = {"<div><div></div></div><p>&#160;</p>"}}));
    EXPECT_TRUE(ust_reader_position_isText());
    EXPECT_FALSE(ust_reader_navigation_nextOfMode(nav_EngineDefault));
    EXPECT_FALSE(ust_reader_navigation_prevOfMode(nav_EngineDefault));
}

TEST_F(PhraseSteps, PlacesStoredBeforeStillLeadToTheirWords) {
    // Bookmarks and shared places as they were made where a press used to land: at the start, between the `div`s and
    // at a line break. The places are what the book's events make them, which steps must leave as they are.
    using namespace std::string_view_literals;
    const std::string_view bookmarkFile = "\x40\x30\x20\x10\x02\x03\x00\x00\x00"
                                          "\x0c\x00\x00\x00\x09\x00\x00\x00"
                                          "ch2.xhtml\xe3\x09\x00\x00\x00"
                                          "ch2_gen_6\x13\x00\x00\x00"
                                          "ch2.xhtml#ch2_gen_6\x15\x00\x00\x00"
                                          "0.8169014084507042472"
                                          "\x05\x00\x00\x00\x09\x00\x00\x00"
                                          "ch1.xhtml\xe3\x09\x00\x00\x00"
                                          "ch1_gen_8\x13\x00\x00\x00"
                                          "ch1.xhtml#ch1_gen_8\x15\x00\x00\x00"
                                          "0.3098591549295774406"
                                          "\x01\x00\x00\x00\x09\x00\x00\x00"
                                          "ch1.xhtml\xe3\x09\x00\x00\x00"
                                          "ch1_gen_4\x13\x00\x00\x00"
                                          "ch1.xhtml#ch1_gen_4\x16\x00\x00\x00"
                                          "0.09859154929577464144"
                                          "\x01\x02\x03\x04"sv;
    const std::pair<unsigned, const char*> bookmarks[] = {
        {1, "First sentence here. Second one."}, {5, "A div paragraph."}, {12, "line two,"}};
    ASSERT_TRUE(load(shapes));
    ASSERT_TRUE(
        ust_reader_bookmark_read(ust::addReadStream(std::make_shared<ust::memorystream>(std::string(bookmarkFile)))));
    for (const auto& [uid, text] : bookmarks) {
        EXPECT_STREQ(ust_reader_bookmark_getText(uid), text) << uid;
        ASSERT_TRUE(ust_reader_bookmark_navigateTo(uid));
        EXPECT_STREQ(ust_reader_currenttext_get(), text) << uid;
    }

    const std::pair<double, const char*> shared[] = {
        {0.09859154929577464144, "First"}, {0.3098591549295774406, "A"}, {0.8169014084507042472, "line"}};
    for (const auto& [position, word] : shared) {
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(position));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), word) << position;
        EXPECT_DOUBLE_EQ(ust_reader_relativeposition_get(), position);
    }
}

TEST_F(PhraseSteps, TheEndOfTheBookIsItsLastWords) {
    // A name in small capitals sets the book's last words apart from their full stop, a text without words.
    const test::Epub book{.chapters = {"<p>First words here.</p>", "<p>Before it.</p><div><span class='smcap'>The "
                                                                   "Black Brothers</span>.</div>"}};
    ASSERT_TRUE(load(book));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(1.1));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "The");
    // Where the last phrase step lands, and no further step is found from there.
    const std::string end = reached();
    EXPECT_FALSE(ust_reader_navigation_nextOfMode(nav_EngineDefault));
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
    EXPECT_EQ(phrases(true).back(), end);
    // A place before words is still shown at the words after it.
    ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "First");
}
