#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/search.h>

#include <span>

using namespace testing;

namespace {

class Navigation : public test::ReaderFixture {
protected:
    Navigation() {
        EXPECT_TRUE(load({
            .chapters = {"<div><h1 id='a'>First title</h1></div><p id='b'>Één two. ... Three four</p><p/>",
                         "<h2 id='c'>Sub</h2><p id='d'>Last words</p><p/>"},
            .contents = "<li><a href='ch1.xhtml'>A</a></li><li><a href='ch1.xhtml'>A again</a><ol><li><a "
                        "href='gone.xhtml'>Lost</a></li>"
                        "<li><a href='ch2.xhtml#c'>C</a></li></ol></li><li><a href='ch2.xhtml#d'>D</a></li>",
            .pages = "<li><a href='ch1.xhtml#b'>1</a></li><li><a href='ch1.xhtml#b'>2</a></li><li><a "
                     "href='ch2.xhtml#d'>3</a></li>",
        }));
    }

    static std::vector<std::string> words(int mode, bool forward) {
        return steps(mode, forward, ust_reader_currenttext_getWord);
    }

    /// Opens a text book of these lines.
    bool loadLines(std::span<const std::string> lines) {
        std::string book;
        for (const std::string& line : lines)
            book += line + '\n';
        return load("a.txt", book);
    }
};

} // namespace

TEST_F(Navigation, EveryModeReachesBothEndsWithoutSticking) {
    using Words = std::vector<std::string>;
    const std::tuple<int, Words, Words> cases[] = {
        {nav_Word,
         {"title", "Één", "two", "Three", "four", "Sub", "Last", "words"},
         {"Last", "Sub", "four", "Three", "two", "Één", "title", "First"}},
        {nav_Sentence, {"Één", "Three", "Sub", "Last"}, {"Sub", "Three", "Één", "First"}},
        {nav_EngineDefault, {"Één", "Sub", "Last"}, {"Sub", "Één", "First"}},
        {nav_TextSync, {"Één", "Sub", "Last"}, {"Sub", "Één", "First"}},
        {nav_Paragraph, {"Één", "Sub", "Last"}, {"Sub", "Één", "First"}},
        {nav_HeadingLevel1, {"Last"}, {"First"}},
        {nav_HeadingLevel2, {"Sub", "Last"}, {"Sub", "First"}},
        {nav_Page, {"Één", "Last"}, {"Één"}},
    };
    for (const auto& [mode, forwards, backwards] : cases) {
        ust_reader_relativeposition_navigateTo(0);
        EXPECT_EQ(words(mode, true), forwards) << mode;
        EXPECT_EQ(words(mode, false), backwards) << mode;
    }
    ust_reader_relativeposition_navigateTo(0);
    EXPECT_THAT(words(nav_Document, true), ElementsAre("Sub"));
    EXPECT_FALSE(ust_reader_navigation_nextOfMode(21));
}

TEST_F(Navigation, ASentenceStepTakesEachWholeSentenceOnceBothWays) {
    const std::string body = "<h1>Steps</h1><p>One sentence here. Another <em>one</em> there. A third one.</p><ol><li>"
                             "First item.</li><li><p>Second item. Its end.</p></li></ol><table><tr><td>Cell one.</td>"
                             "<td>Cell two.</td></tr></table><p>The end.</p>";
    const std::vector<std::string> forwards{"One sentence here.", "Another one there.", "A third one.",
                                            "First item.",        "Second item.",       "Its end.",
                                            "Cell one.",          "Cell two.",          "The end."};
    std::vector<std::string> backwards{forwards.rbegin() + 1, forwards.rend()};
    backwards.emplace_back("Steps");
    const std::pair<std::string, std::string> books[] = {
        {"steps.epub", test::Epub{.chapters = {body}}.files().zipped()},
        {"steps.html", "<html><body>" + body + "</body></html>"},
        {"steps.xml", test::dtbookOf("Steps", body)},
        {"steps.txt", "Steps\n\nOne sentence here. Another one there. A third one.\n\nFirst item.\n\nSecond item. Its "
                      "end.\n\nCell one.\n\nCell two.\n\nThe end."},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        ust_reader_relativeposition_navigateTo(0);
        EXPECT_EQ(steps(nav_Sentence, true, ust_reader_currenttext_getSentence), forwards) << name;
        EXPECT_EQ(steps(nav_Sentence, false, ust_reader_currenttext_getSentence), backwards) << name;
    }
}

TEST_F(Navigation, TheEnginesOwnStepMeetsEveryTextOnceBothWays) {
    // A host that reads a book by this step reads each text once: the parts of a sentence that inline elements cut,
    // the line before a break, and a text of several sentences.
    const std::string body = "<p>Before <span id='s1'>Lead</span> rest one.<br/>Text two. Text three.</p><p><span "
                             "class='num' id='n2'>2</span><span>A verse's first line</span><br/>and its second.</p>";
    const std::vector<std::string> forwards{
        "Before", "Lead", "rest one.", "Text two. Text three.", "2", "A verse's first line", "and its second."};
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"texts.epub", test::Epub{.chapters = {body}}.files().zipped()},
          {"texts.html", "<html><body>" + body + "</body></html>"}}) {
        ASSERT_TRUE(load(name, bytes)) << name;
        const auto texts = [](bool forward) {
            std::vector<std::string> read;
            for (const std::string& text : steps(nav_EngineDefault, forward, ust_reader_currenttext_get))
                read.emplace_back(ust::trimmed(text));
            return read;
        };
        std::vector<std::string> backwards{forwards.rbegin() + 1, forwards.rend()};
        ust_reader_relativeposition_navigateTo(0);
        EXPECT_EQ(texts(true), std::vector(forwards.begin() + 1, forwards.end())) << name;
        EXPECT_EQ(texts(false), backwards) << name;
    }
}

TEST_F(Navigation, EveryWordsPositionLeadsBackToIt) {
    std::vector<std::pair<double, std::string>> places;
    do
        places.emplace_back(ust_reader_relativeposition_get(), ust_reader_position_getFragmentId());
    while (ust_reader_navigation_nextOfMode(nav_Word));
    for (const auto& [position, id] : places) {
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(position));
        EXPECT_EQ(ust_reader_position_getFragmentId(), id);
    }
}

TEST_F(Navigation, AWordsPlaceIsItsEventIndexOverTheEventCount) {
    // As another device counts them: each text, then its paragraph, sentence, words and spaces, in reading order.
    ASSERT_TRUE(load("a.txt", "One two.\nThree"));
    const std::vector<std::pair<std::string, double>> expected{
        {"One", 4 / 10.0}, {"two.", 6 / 10.0}, {"Three", 10 / 10.0}};
    std::vector<std::pair<std::string, double>> places;
    do
        places.emplace_back(ust_reader_currenttext_getWord(), ust_reader_relativeposition_get());
    while (ust_reader_navigation_nextOfMode(nav_Word));
    EXPECT_EQ(places, expected);
    for (const auto& [word, position] : expected) {
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(position)) << word;
        EXPECT_EQ(ust_reader_currenttext_getWord(), word);
    }
}

TEST_F(Navigation, TimeIsCountedInWordsWithoutNarration) {
    std::string text;
    for (int word = 0; word < 50; ++word)
        text += std::to_string(word) + (word % 7 ? " " : "\n");
    ASSERT_TRUE(load("a.txt", text));
    EXPECT_THAT(words(nav_Time15Seconds, true), ElementsAre("40", "49"));
    EXPECT_THAT(words(nav_Time15Seconds, false), ElementsAre("9", "0"));
}

TEST_F(Navigation, ANarratedBookWithoutFragmentsStepsToTheNeighbouringText) {
    ASSERT_TRUE(
        load("a.zip", test::TalkingBook{.chapters = {{{{"One"}, {""}, {"Two"}}}, {{{"Three"}}}}}.daisy3().zipped()));
    for (const bool spoken : {false, true}) {
        ust_reader_load_setReplaceMp3WithTTS(spoken);
        EXPECT_THAT(steps(nav_TextSync, true, ust_reader_currenttext_get), ElementsAre("Two", "Three"));
        EXPECT_THAT(steps(nav_TextSync, false, ust_reader_currenttext_get), ElementsAre("Two", "One"));
    }
}

TEST_F(Navigation, ANoteReadWhereItIsReferredToAndInItsPlaceHasItsWordsAtBoth) {
    // Both read the same phrase of the note.
    const test::TalkingBook book{
        .chapters = {{{{"Story"}, {"Told"}}}, {{{"Notes"}, {"A note heard", 1, false, true}, {"Last"}}}}};
    ASSERT_TRUE(load("a.zip", book.daisy3().zipped()));
    EXPECT_THAT(steps(nav_TextSync, true, ust_reader_currenttext_get),
                ElementsAre("Told", "A note heard", "Notes", "A note heard", "Last"));
}

TEST_F(Navigation, ATextStepWithNarrationPassesOverTextsThatLeadToTheClipWhereItIs) {
    // A text without a clip of its own stands for the next clip, or at the end for the one before it.
    ASSERT_TRUE(load(
        "a.zip", test::TalkingBook{.chapters = {{{{"One"}, {"Two", 0}, {"Three"}, {"Four", 0}}}}}.daisy3().zipped()));
    EXPECT_THAT(steps(nav_TextSync, true, ust_reader_currenttext_get), ElementsAre("Three"));
    EXPECT_THAT(steps(nav_TextSync, false, ust_reader_currenttext_get), ElementsAre("One"));
}

TEST_F(Navigation, AParagraphStepPassesOverTextsWithoutParagraphsThatStartWhereTheCurrentOneDoes) {
    // A text without narration of its own starts where the next one's narration does.
    const test::TalkingBook book{.chapters = {{{{"One"}, {"Two", 0}, {"Three"}, {"Four"}, {"Five", 0}}}}};
    using Texts = std::vector<std::string>;
    // Only the second book's texts are cut into paragraphs, sentences and words.
    const std::tuple<std::string, Texts, Texts> cases[] = {
        {book.daisy3().zipped(), {"Two", "Four", "Five"}, {"Four", "Three", "One"}},
        {book.daisy202().zipped(), {"Two", "Three", "Four", "Five"}, {"Four", "Three", "Two", "One"}},
    };
    for (const auto& [zipped, forwards, backwards] : cases) {
        ASSERT_TRUE(load("a.zip", zipped));
        ust_reader_load_setReplaceMp3WithTTS(true);
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(0));
        EXPECT_EQ(steps(nav_Paragraph, true, ust_reader_currenttext_get), forwards);
        EXPECT_EQ(steps(nav_Paragraph, false, ust_reader_currenttext_get), backwards);
    }
}

TEST_F(Navigation, TheBooksOwnStepsReadASentenceThatInlineElementsCutWhole) {
    // A phrase spoken otherwise, a stressed word and a link each make a text of their own within the sentence, and
    // the ends of paragraphs and headings, a mark that starts a text and a note's number still end one.
    ASSERT_TRUE(load({.chapters = {"<h1>Climate <em>and</em> soil</h1><p>Mild. The lowest temperature, <span "
                                   "xmlns:ssml='http://www.w3.org/2001/10/synthesis' ssml:ph='forty degrees'>40° "
                                   "F.</span> and below, is <em>rare</em> in the hills. Snow <a "
                                   "href='#n'>falls</a> at <span>0°</span>; it melts<a epub:type='noteref' "
                                   "href='#n'>1</a> away</p><p id='n'><em>Hail</em> "
                                   "comes too.</p>"}}));
    const std::vector<std::string> sentences{"Climate and soil",
                                             "Mild.",
                                             "The lowest temperature, 40° F. and below, is rare in the hills.",
                                             "Snow falls at 0°",
                                             "it melts",
                                             "1",
                                             "away",
                                             "Hail comes too."};
    EXPECT_EQ(steps(nav_Default, true, ust_reader_currenttext_getSentence),
              std::vector(sentences.begin() + 1, sentences.end()));
    EXPECT_EQ(steps(nav_Default, false, ust_reader_currenttext_getSentence),
              std::vector(sentences.rbegin() + 1, sentences.rend()));
}

TEST_F(Navigation, OffersTheModesThatTheBookHas) {
    EXPECT_FALSE(ust_reader_navigation_setMode(nav_AudioSync));
    EXPECT_FALSE(ust_reader_navigation_setMode(nav_HeadingLevel3));
    ASSERT_TRUE(ust_reader_navigation_setMode(nav_TextSync));
    EXPECT_EQ(ust_reader_navigation_nextMode(), nav_TextSync);
    EXPECT_EQ(ust_reader_navigation_getMode(), nav_Page);
    ust_reader_navigation_setMode(nav_Time10Seconds);
    ust_reader_navigation_prevMode();
    EXPECT_EQ(ust_reader_navigation_getMode(), nav_EngineDefault);
}

TEST_F(Navigation, ReportsChangesOfHeadingAndPageUnlessBlocked) {
    static std::string reports;
    reports.clear();
    ust_reader_headings_setOnChanged(
        [](int from, int to) { reports += "h" + std::to_string(from) + ">" + std::to_string(to) + " "; });
    ust_reader_pages_setOnChanged(
        [](int from, int to) { reports += "p" + std::to_string(from) + ">" + std::to_string(to) + " "; });
    words(nav_Word, true);
    ust_reader_navigation_block_onPosChange(true);
    ust_reader_headings_navigateTo(0);
    EXPECT_EQ(reports, "p-1>1 h0>3 h3>4 p1>2 ");
    EXPECT_EQ(ust_reader_headings_getCurrent(), 0u);
}

TEST_F(Navigation, CountsOffsetsInCharactersWithinTheParagraph) {
    ASSERT_TRUE(load("a.html", "<pre>first line\nÉé x. ok</pre>"));
    ust_reader_relativeposition_navigateTo(1);
    EXPECT_STREQ(ust_reader_currenttext_getParagraph(), "Éé x. ok");
    EXPECT_EQ(ust_reader_currenttext_getSentenceCharacterOffset(), 5u);
    EXPECT_EQ(ust_reader_currenttext_getWordCharacterOffset(), 6u);
}

TEST_F(Navigation, ConvertsPositionsWithinAHeading) {
    const double start = ust_reader_headings_getRelativePosition(4);
    EXPECT_EQ(ust_reader_relativeposition_headingAt(start), 4u);
    EXPECT_DOUBLE_EQ(ust_reader_relativeposition_headingTranslate(0.5, 4, true), (start + 1) / 2);
    EXPECT_EQ(ust_reader_relativeposition_headingTranslate(0, 4, false), -1);
    EXPECT_EQ(ust_reader_relativeposition_headingTranslate(ust_reader_headings_getRelativePosition(1), 1, false), 0);
}

TEST_F(Navigation, AHeadingsOrPagesPlaceIsWhereAJumpToItLeavesTheReader) {
    // The lists show these places, and Where Am I the reader's, which stands on the entry's first word.
    const std::filesystem::path manuals = test::sourceFolder() / "tests/engine/office/manual";
    const std::pair<std::string, std::string> books[] = {
        {"book.epub", ""},
        {"manual-from-md.docx", test::readFile(manuals / "manual-from-md.docx")},
        {"manual-from-fodt.docx", test::readFile(manuals / "manual-from-fodt.docx")},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(bytes.empty() || load(name, bytes)) << name;
        ASSERT_GT(ust_reader_headings_getCount(), 2u) << name;
        for (unsigned heading = 0; heading < ust_reader_headings_getCount(); ++heading) {
            ASSERT_TRUE(ust_reader_headings_navigateTo(heading)) << name << ' ' << heading;
            EXPECT_DOUBLE_EQ(ust_reader_relativeposition_get(), ust_reader_headings_getRelativePosition(heading))
                << name << ' ' << ust_reader_headings_getText(heading);
        }
        for (unsigned page = 0; page < ust_reader_pages_getCount(); ++page) {
            ASSERT_TRUE(ust_reader_pages_navigateTo(page)) << name << ' ' << page;
            EXPECT_DOUBLE_EQ(ust_reader_relativeposition_get(), ust_reader_pages_getRelativePosition(page))
                << name << " page " << ust_reader_pages_getText(page);
        }
    }
}

TEST_F(Navigation, SearchHitsCarryTheirHeadingAndPage) {
    ASSERT_TRUE(ust_reader_search_exactIgnoreCase("WO"));
    ASSERT_EQ(ust_reader_search_getCount(), 2u);
    EXPECT_EQ(ust_reader_search_getMatchStartByte(0), 7u);
    EXPECT_EQ(ust_reader_search_getMatchStartCharacter(0), 5u);
    EXPECT_STREQ(ust_reader_headings_getText(ust_reader_search_getHeading(1)), "D");
    EXPECT_STREQ(ust_reader_pages_getText(ust_reader_search_getPage(1)), "3");
    EXPECT_TRUE(ust_reader_search_navigateTo(1));
    EXPECT_STREQ(ust_reader_currenttext_get(), "Last words");
    EXPECT_FALSE(ust_reader_search_navigateTo(2));

    // A hit further in its paragraph is reached at the start of its own sentence, from the middle of a word too.
    for (const char* text : {"four", "HRE"}) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(text));
        ASSERT_TRUE(ust_reader_search_navigateTo(0));
        EXPECT_THAT(ust_reader_currenttext_getSentence(), HasSubstr("Three four")) << text;
        EXPECT_STREQ(ust_reader_currenttext_getWord(), "Three") << text;
    }

    std::string lines;
    for (int line = 0; line < 40'000; ++line)
        lines += "a\n";
    ASSERT_TRUE(load("a.txt", lines));
    EXPECT_FALSE(ust_reader_search_exactIgnoreCase(""));
    EXPECT_EQ(ust_reader_search_getCount(), 32769u);

    // So do hits that run on into an emphasis, each up to its own text's end.
    std::string paragraphs = "<html><body>";
    for (int paragraph = 0; paragraph < 33'000; ++paragraph)
        paragraphs += "<p>a<em>b</em></p>";
    ASSERT_TRUE(load("emphases.html", paragraphs + "</body></html>"));
    EXPECT_FALSE(ust_reader_search_exactIgnoreCase("ab"));
    ASSERT_EQ(ust_reader_search_getCount(), 32769u);
    EXPECT_STREQ(ust_reader_search_getText(32768), "a");
    EXPECT_EQ(ust_reader_search_getMatchEndByte(32768), 1u);
}

TEST_F(Navigation, AHitInTheWordsAfterAnInlineElementIsReachedWhereItsSentenceStarts) {
    // The words after each acronym's end are a text of their own, within the sentence that the text before began.
    ASSERT_TRUE(
        load("published.xml",
             test::dtbookOf("Published", "<h1>Chapter</h1><p><sent id='s1'>Published by the library (<acronym "
                                         "title='The library'>TPB</acronym>).</sent></p><p><sent id='s2'>Say "
                                         "<acronym title='The library'>TPB</acronym> and more words.</sent></p>")));
    const std::tuple<const char*, const char*, const char*, const char*, const char*> cases[] = {
        {"more", "and more words.", "Say TPB", "Say TPB and more words.", "Say TPB and more words."},
        {").", ").", "Published by the library (TPB", "Published by the library (TPB).",
         "Published by the library (TPB)."},
        {"say", "Say TPB", "Say TPB", "Say TPB and more words.", "Say TPB"},
    };
    for (const auto& [searched, hitText, reached, sentence, read] : cases) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(searched));
        ASSERT_EQ(ust_reader_search_getCount(), 1u) << searched;
        // The hit's text is its own text's, and the words of its sentence before it read the sentence on to it, as the
        // list shows it.
        EXPECT_EQ(std::string(ust_reader_search_getSentenceBefore(0)) + ust_reader_search_getText(0), read) << searched;
        EXPECT_STREQ(ust_reader_search_getText(0), hitText);
        ASSERT_TRUE(ust_reader_search_navigateTo(0));
        EXPECT_STREQ(ust_reader_currenttext_get(), reached) << searched;
        EXPECT_STREQ(ust_reader_currenttext_getSentence(), sentence) << searched;
    }
}

TEST_F(Navigation, TheTextsOfTwoBlocksAreNeverOneSentence) {
    // Inline elements of two blocks, with no mark to end the sentence in the first; within a block, the words around
    // a link, a formula or a line break are one sentence, and a picture's description is words of its own.
    const std::string blocks = "<div><span id='a'>One</span></div><div><span id='b'>Two</span></div>"
                               "<div><b>Bold</b></div><div><i>italic</i></div><p>See <a href='#a'>the note</a> now</p>"
                               "<p>Let <math><mi>A</mi></math> be <b>square</b></p>"
                               "<p>The <img src='cat.png' alt='A cat'/> sat <img src='mat.png' alt='on a mat'/></p>";
    std::vector<std::string> expected = {"One", "Two",   "Bold", "italic",  "See the note now", "Let A be square",
                                         "The", "A cat", "sat",  "on a mat"};
    const auto sentences = [] {
        // A narrated book opens before its first text.
        std::vector<std::string> read;
        for (bool more = true; more; more = ust_reader_navigation_nextOfMode(nav_Sentence)) {
            if (const char* sentence = ust_reader_currenttext_getSentence())
                read.emplace_back(sentence);
        }
        return read;
    };
    ASSERT_TRUE(load(test::Epub{.chapters = {blocks}}));
    EXPECT_EQ(sentences(), expected);
    // An EPUB's line break has a text of its own, which ends the sentence; an HTML file's and a DTBook's has none.
    const std::string lines = blocks + "<p>Roses<br/><b>bloom</b></p>";
    expected.emplace_back("Roses bloom");
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"blocks.xml", test::dtbookOf("B", lines)},
                                      {"blocks.html", "<html><body>" + lines + "</body></html>"}}) {
        ASSERT_TRUE(load(name, bytes)) << name;
        EXPECT_EQ(sentences(), expected) << name;
    }
    // A DAISY 3 book's texts by the same rule, those that its synchronisation files name and those they leave out.
    const test::TalkingBook::Chapter chapter{{{"One", 0}, {"Two", 0}, {"Three", 0}, {"Four", 0}}};
    auto files = test::TalkingBook{.chapters = {chapter}}.daisy3();
    files["text.xml"] = "<dtbook><book><h1 id='p1'>One</h1><div><span id='p2'>Two</span></div><div><span id='p3'>"
                        "Three</span></div><p><span id='p4'>Four</span> <span id='u'>five</span></p>"
                        "<p><span id='w'>Six </span><span id='v'>seven</span></p></book></dtbook>";
    ASSERT_TRUE(load("book.zip", files.zipped()));
    EXPECT_THAT(sentences(), ElementsAre("One", "Two", "Three", "Four five", "Six seven"));
}

TEST_F(Navigation, ASentenceThatInlineElementsCutReadsAsTheBookSpacesIt) {
    // A word that inline elements cut is one word, and texts written without spaces join without one.
    const std::string paragraphs = "<p>Two <em>black</em> stones, un<em>usual</em>ly <strong>round</strong> ones.</p>"
                                   "<p>\u4e2d\u6587<strong>\u6c49\u5b57</strong>\u3002\u0e44\u0e17\u0e22<em>"
                                   "\u0e20\u0e32\u0e29\u0e32</em> \u0e44\u0e17\u0e22</p>";
    const std::vector<std::string> sentences = {"Two black stones, unusually round ones.",
                                                "\u4e2d\u6587\u6c49\u5b57\u3002\u0e44\u0e17\u0e22\u0e20\u0e32"
                                                "\u0e29\u0e32 \u0e44\u0e17\u0e22"};
    const std::pair<std::string, std::string> books[] = {
        {"book.html", "<html><body>" + paragraphs + "</body></html>"},
        {"book.xml", test::dtbookOf("B", paragraphs)},
    };
    for (const auto& [name, bytes] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        std::vector<std::string> read;
        for (bool more = true; more; more = ust_reader_navigation_nextOfMode(nav_Sentence))
            read.emplace_back(ust_reader_currenttext_getSentence());
        EXPECT_EQ(read, sentences) << name;
        // A hit within the word is listed with the words of its sentence before it, as they read.
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase("usual"));
        ASSERT_EQ(ust_reader_search_getCount(), 1u) << name;
        EXPECT_EQ(std::string(ust_reader_search_getSentenceBefore(0)) + ust_reader_search_getText(0),
                  "Two black stones, unusual")
            << name;
    }
    ASSERT_TRUE(load(test::Epub{.chapters = {paragraphs}}));
    EXPECT_STREQ(ust_reader_currenttext_getSentence(), sentences.front().c_str());
}

TEST_F(Navigation, AParagraphOfManyThousandWordsIsReadThroughWhereverItsPiecesAreMade) {
    // Some 270 KB in one line, whose pieces are made as they are reached, a stretch at a time.
    std::string line;
    std::vector<std::string> expected;
    for (int word = 0; word < 40'000; ++word) {
        expected.push_back("w" + std::to_string(word));
        line += expected.back() + (word % 13 == 12 ? ". " : " ");
    }
    ASSERT_TRUE(load("a.txt", "Title\n" + line + "\nEnd"));
    expected.insert(expected.begin(), "Title");
    expected.push_back("End");
    std::vector<std::string> read;
    std::vector<std::pair<double, std::string>> places;
    do {
        read.emplace_back(ust_reader_currenttext_getWord());
        if (read.size() % 997 == 0)
            places.emplace_back(ust_reader_relativeposition_get(), read.back());
    } while (ust_reader_navigation_nextOfMode(nav_Word));
    EXPECT_EQ(read, expected);

    // A place, a search or a step back reaches a word deep in the line, and the words around it, from the book's
    // start, making the pieces of no other stretch of the line on the way.
    for (const auto& [position, word] : places) {
        ASSERT_TRUE(load("a.txt", "Title\n" + line + "\nEnd"));
        const int atOpen = paragraphsWaiting();
        ASSERT_TRUE(ust_reader_relativeposition_navigateTo(position));
        EXPECT_EQ(ust_reader_currenttext_getWord(), word);
        EXPECT_GE(paragraphsWaiting(), atOpen - 1) << word;
    }
    ASSERT_TRUE(load("a.txt", "Title\n" + line + "\nEnd"));
    const int atOpen = paragraphsWaiting();
    EXPECT_GE(atOpen, 3);
    ASSERT_TRUE(ust_reader_search_exactIgnoreCase("w20000 "));
    // The list of hits tells the hit's place, not its line's, and where the hit leads.
    const double hitAt = ust_reader_search_getRelativePosition(0);
    ASSERT_TRUE(ust_reader_search_navigateTo(0));
    EXPECT_THAT(ust_reader_currenttext_getSentence(), HasSubstr("w20000"));
    EXPECT_NEAR(hitAt, ust_reader_relativeposition_get(), 0.001);
    EXPECT_EQ(paragraphsWaiting(), atOpen - 1);
    const std::string found = ust_reader_currenttext_getWord();
    const auto at = std::ranges::find(expected, found) - expected.begin();
    ASSERT_GT(at, 19'900);
    for (int step = 0; step < 20; ++step)
        ASSERT_TRUE(ust_reader_navigation_prevOfMode(nav_Word));
    EXPECT_EQ(ust_reader_currenttext_getWord(), expected[at - 20]);
}

/// A search finds what the reader types or pastes however the book spells it, and the hit's bytes are the book's own.
TEST_F(Navigation, SearchFoldsTheTextAndTheBookAlike) {
    // Curly quotes, a Greek elision mark, compatibility ideographs as LuaLaTeX writes them, letters in other cases and
    // with their marks apart or in another order, a ligature, full-width letters, Greek question marks, Persian
    // words with and without their non-joiners, and Thai's and Lao's sara am as the two signs that TeX's PDFs give.
    const std::string lines[] = {
        "It doesn’t wait.",
        "\"Quoted\" δ᾽ ἄλλοι",
        "\uF9B5えば 段\uF918",
        "ÉCLAIR Cafe\u0301",
        "\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \uFB01le ＡＢＣ",
        "Πού πας; Τι θέλεις\u037E",
        "\u0645\u06CC\u0622\u06CC\u0646\u062F \u06A9\u062A\u0627\u0628\u200C\u0647\u0627",
        "\u0E17\u0E4D\u0E32\u0E43\u0E2B\u0E49 \u0E84\u0EB3",
    };
    ASSERT_TRUE(loadLines(lines));
    const struct {
        const char* query;
        std::size_t line;
        std::string_view found;
    } cases[] = {
        {"doesn't wait", 0, "doesn’t wait"},
        {"“quoted”", 1, "\"Quoted\""},
        {"δ' ἄλλοι", 1, "δ᾽ ἄλλοι"},
        {"δ’ ἄλλοι", 1, "δ᾽ ἄλλοι"},
        {"例えば", 2, "\uF9B5えば"},
        {"段落", 2, "段\uF918"},
        {"éclair", 3, "ÉCLAIR"},
        {"CAFÉ", 3, "Cafe\u0301"},
        // The shin's dot and the qamats in the other order.
        {"\u05E9\u05B8\u05C1\u05DC", 4, "\u05E9\u05C1\u05B8\u05DC"},
        {"file", 4, "\uFB01le"},
        {"abc", 4, "ＡＢＣ"},
        // The Greek question mark, which is canonically a semicolon, as either.
        {"πας\u037E", 5, "πας;"},
        {"θέλεις;", 5, "θέλεις\u037E"},
        // A Persian word typed with its zero-width non-joiner, where a file leaves it out, and typed without it.
        {"\u0645\u06CC\u200C\u0622\u06CC\u0646\u062F", 6, "\u0645\u06CC\u0622\u06CC\u0646\u062F"},
        {"\u06A9\u062A\u0627\u0628\u0647\u0627", 6, "\u06A9\u062A\u0627\u0628\u200C\u0647\u0627"},
        // Sara am typed whole where the file gives its niggahit and sara aa, and the other way round.
        {"\u0E17\u0E33", 7, "\u0E17\u0E4D\u0E32"},
        {"\u0E84\u0ECD\u0EB2", 7, "\u0E84\u0EB3"},
    };
    for (const auto& [query, line, found] : cases) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(query)) << query;
        ASSERT_EQ(ust_reader_search_getCount(), 1u) << query;
        const std::string text = ust_reader_search_getText(0);
        ASSERT_EQ(text, lines[line]) << query;
        const unsigned start = ust_reader_search_getMatchStartByte(0);
        const unsigned end = ust_reader_search_getMatchEndByte(0);
        ASSERT_LE(start, end) << query;
        EXPECT_EQ(text.substr(start, end - start), found) << query;
        EXPECT_EQ(ust_reader_search_getMatchEndCharacter(0) - ust_reader_search_getMatchStartCharacter(0),
                  ust::utf8_bytePositionToCharacterPosition(found))
            << query;
    }
    // What differs in its letters is not found: a letter's marks are its own, and so are other letters.
    for (const char* query : {"cafe", "eclair", "\u05E9\u05C2", "doesnt"}) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(query));
        EXPECT_EQ(ust_reader_search_getCount(), 0u) << query;
    }
}

/// A space between Chinese or Japanese and a Latin word or a number is typed by some and left out by others, and
/// typesetters draw it or set a narrower gap alone: it neither makes nor breaks a match. Korean parts its words with
/// spaces, and so do Latin words and numbers: there a space stays.
TEST_F(Navigation, SearchTakesSpacesBetweenChineseOrJapaneseAndLatinAsNone) {
    const std::string lines[] = {
        "使用 Python 3.12 和 SQLite 保存",
        "使用Python 3.12和SQLite保存",
        "このアプリは Python で書かれ、第 ５ 版では",
        "파이썬 3.12 버전",
        "读完了。 Python",
        "コーヒー Java",
    };
    ASSERT_TRUE(loadLines(lines));
    const struct {
        const char* query;
        std::vector<std::string_view> found;
    } cases[] = {
        {"使用 Python 3.12", {"使用 Python 3.12", "使用Python 3.12"}},
        {"使用Python 3.12和SQLite", {"使用 Python 3.12 和 SQLite", "使用Python 3.12和SQLite"}},
        {"3.12 和", {"3.12 和", "3.12和"}},
        {"sqlite保存", {"SQLite 保存", "SQLite保存"}},
        {"アプリはPython で", {"アプリは Python で"}},
        {"ｐｙｔｈｏｎで", {"Python で"}},
        {"第 5 版", {"第 ５ 版"}},
        {"第５版", {"第 ５ 版"}},
        {"파이썬 3.12", {"파이썬 3.12"}},
        {"コーヒーjava", {"コーヒー Java"}},
        // Spaces that part words stay, and so does one after a sign that Korean shares with Chinese and Japanese.
        {"Python3.12", {}},
        {"使 用", {}},
        {"파이썬3.12", {}},
        {"。Python", {}},
    };
    for (const auto& [query, found] : cases) {
        ASSERT_TRUE(ust_reader_search_exactIgnoreCase(query)) << query;
        ASSERT_EQ(ust_reader_search_getCount(), found.size()) << query;
        for (std::size_t hit = 0; hit < found.size(); ++hit) {
            const std::string text = ust_reader_search_getText(static_cast<unsigned>(hit));
            const unsigned start = ust_reader_search_getMatchStartByte(static_cast<unsigned>(hit));
            const unsigned end = ust_reader_search_getMatchEndByte(static_cast<unsigned>(hit));
            ASSERT_LE(start, end) << query;
            EXPECT_EQ(text.substr(start, end - start), found[hit]) << query;
        }
    }
}
