#include "engine/support/reader_fixture.h"

#include <ust/bookmarks.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/position.h>

using namespace testing;

namespace {

class PhraseText : public test::ReaderFixture {
protected:
    /// The text of each phrase after the first, as the engine gives it and as a bookmark made there is labelled.
    static std::vector<std::pair<std::string, std::string>> phrases() {
        constexpr unsigned mostPhrases = 100;
        std::vector<std::pair<std::string, std::string>> seen;
        for (unsigned uid = 1; uid < mostPhrases && ust_reader_navigation_nextOfMode(nav_TextSync); ++uid) {
            EXPECT_TRUE(ust_reader_bookmark_add(uid));
            seen.emplace_back(ust_reader_currenttext_get(), ust_reader_bookmark_getText(uid));
        }
        return seen;
    }
};

} // namespace

TEST_F(PhraseText, IsAllTheWordsOfTheElementThatThePhraseLightsInEveryFormat) {
    const test::TalkingBook::Chapter story{{
        {"Story"},
        {"While this page is playing, open the <em>table of contents</em> and listen."},
        {"<b>Some</b> filler, <span>with <a href='#p1'>a <i>deeply <b>nested</b></i> link</a></span>."},
        // A ruby's reading is no part of the sentence.
        {"<span>意地を<ruby>通<rp>(</rp><rt>とお</rt><rp>)</rp></ruby>す</span>"},
        {"A wo<em>r</em>d, <strong>and</strong><br/>a line."},
    }};
    const test::TalkingBook::Chapter notes{{{"Notes"}, {"A <em>note</em> heard", 1, false, true}, {"Last"}}};
    const test::TalkingBook book{.chapters = {story, notes}};

    const std::vector<std::string> told{"While this page is playing, open the table of contents and listen.",
                                        "Some filler, with a deeply nested link.", "意地を通す", "A word, and a line."};
    std::vector<std::string> withNotes = told;
    // The note is read where the chapter before refers to it, and again in its place.
    withNotes.insert(withNotes.end(), {"A note heard", "Notes", "A note heard", "Last"});
    std::vector<std::string> withoutNotes = told;
    withoutNotes.insert(withoutNotes.end(), {"Notes", "A note heard", "Last"});

    // A DAISY 3 reference that reads the whole note, whose phrases in its place read the sentences inside it.
    test::BookFiles wholeNote = book.daisy3();
    std::string& references = wholeNote["1.smil"];
    const std::string reference = "<par id='par_note_p7'><text src='text.xml#p7'>";
    ASSERT_NE(references.find(reference), std::string::npos);
    references.replace(references.find(reference), reference.size(),
                       "<par id='par_note_p7'><text src='text.xml#note_p7'>");

    const std::tuple<const char*, std::string, std::string, std::vector<std::string>> cases[] = {
        {"EPUB 3", "a.epub", book.epub3().zipped(), withoutNotes},
        {"DAISY 2.02", "a.zip", book.daisy202().zipped(), withNotes},
        {"DAISY 3", "a.zip", book.daisy3().zipped(), withNotes},
        {"DAISY 3, a whole note", "a.zip", wholeNote.zipped(), withNotes},
    };
    for (const auto& [format, name, zipped, expected] : cases) {
        ASSERT_TRUE(load(name, zipped)) << format;
        std::vector<std::pair<std::string, std::string>> labelled;
        for (const std::string& text : expected)
            labelled.emplace_back(text, text);
        EXPECT_EQ(phrases(), labelled) << format;
    }
}
