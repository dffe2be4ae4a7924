#include "engine/support/reader_fixture.h"
#include "foundation/text.h"

#include <ust/bookmarks.h>
#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/position.h>

namespace {

class PhraseText : public test::ReaderFixture {
protected:
    /// The text of each phrase after the first, as the engine gives it and as a bookmark made there is labelled,
    /// without the spaces around it.
    static std::vector<std::pair<std::string, std::string>> phrases() {
        constexpr unsigned mostPhrases = 100;
        std::vector<std::pair<std::string, std::string>> seen;
        for (unsigned uid = 1; uid < mostPhrases && ust_reader_navigation_nextOfMode(nav_TextSync); ++uid) {
            EXPECT_TRUE(ust_reader_bookmark_add(uid));
            seen.emplace_back(ust::trimmed(ust_reader_currenttext_get()),
                              ust::trimmed(ust_reader_bookmark_getText(uid)));
        }
        return seen;
    }
};

test::BookFiles edited(test::BookFiles files, const std::string& name, const std::string& from, const std::string& to) {
    std::string& file = files[name];
    EXPECT_NE(file.find(from), std::string::npos) << name;
    file.replace(std::min(file.find(from), file.size()), from.size(), to);
    return files;
}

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
    // The note is read where the chapter before refers to it, and again in its place.
    std::vector<std::string> withNotes = told;
    withNotes.insert(withNotes.end(), {"A note heard", "Notes", "A note heard", "Last"});
    // A reference that reads the element around the note's phrase. In an EPUB both stand in their place.
    std::vector<std::string> withWholeNote = told;
    withWholeNote.insert(withWholeNote.end(), {"Notes", "A note heard", "A note heard", "Last"});

    const std::string notePhrase = "<p id='p2'>A <em>note</em> heard</p>";
    test::BookFiles epub =
        edited(book.epub3(), "OEBPS/ch2.xhtml", notePhrase, "<div id='note'>" + notePhrase + "</div>");
    epub = edited(
        epub, "OEBPS/mo/ch2.smil", "<body>",
        "<body><par><text src='../ch2.xhtml#note'/><audio src='../audio/2.mp3' clipBegin='0s' clipEnd='1s'/></par>");
    const test::BookFiles daisy3 = edited(book.daisy3(), "1.smil", "<par id='par_note_p7'><text src='text.xml#p7'>",
                                          "<par id='par_note_p7'><text src='text.xml#note_p7'>");

    const std::tuple<const char*, std::string, std::string, std::vector<std::string>> cases[] = {
        {"EPUB 3", "a.epub", epub.zipped(), withWholeNote},
        {"DAISY 2.02", "a.zip", book.daisy202().zipped(), withNotes},
        {"DAISY 3", "a.zip", book.daisy3().zipped(), withNotes},
        {"DAISY 3, a whole note", "a.zip", daisy3.zipped(), withNotes},
    };
    for (const auto& [format, name, zipped, expected] : cases) {
        ASSERT_TRUE(load(name, zipped)) << format;
        std::vector<std::pair<std::string, std::string>> labelled;
        for (const std::string& text : expected)
            labelled.emplace_back(text, text);
        EXPECT_EQ(phrases(), labelled) << format;
    }
}

TEST_F(PhraseText, KeepsANoteReferenceAWordOfItsOwnAndEveryBlockApartFromTheWordsAfterIt) {
    const std::string item = "<p>First item</p>continued here";
    const std::string cell = "<div>Total</div>42";
    const auto book = [&](const std::string& reference) {
        return test::TalkingBook{.chapters = {{{
                                     {"Story"},
                                     {"A note is here" + reference + " in text."},
                                     {item},
                                     {cell},
                                     {"<ruby><rb>東</rb><rb>京</rb><rt>とう</rt><rt>きょう</rt></ruby>"},
                                 }}}};
    };
    // The builder puts each phrase in a paragraph; these two move into a list and a table.
    const auto inBlocks = [&](const test::BookFiles& files, const std::string& name, const std::string& list) {
        return edited(edited(files, name, "<p id='p3'>" + item + "</p>",
                             "<" + list + "><li id='p3'>" + item + "</li></" + list + ">"),
                      name, "<p id='p4'>" + cell + "</p>", "<table><tr><td id='p4'>" + cell + "</td></tr></table>");
    };
    const auto epub = [&](const std::string& reference) {
        return inBlocks(book(reference).epub3(), "OEBPS/ch1.xhtml", "ul").zipped();
    };

    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"EPUB 3, by its type", "a.epub", epub("<a href='#n1' epub:type='biblioref noteref'>1</a>")},
        {"EPUB 3, by its role", "a.epub", epub("<a href='#n1' role='doc-noteref'>1</a>")},
        {"DAISY 2.02", "a.zip",
         inBlocks(book("<a class='noteref' href='1.smil#n1'>1</a>").daisy202(), "text.html", "ul").zipped()},
        {"DAISY 3", "a.zip", inBlocks(book("<noteref idref='#n1'>1</noteref>").daisy3(), "text.xml", "list").zipped()},
    };
    const std::vector<std::pair<std::string, std::string>> expected{
        {"A note is here 1 in text.", "A note is here 1 in text."},
        {"First item continued here", "First item continued here"},
        {"Total 42", "Total 42"},
        {"東京", "東京"}};
    for (const auto& [format, name, zipped] : cases) {
        ASSERT_TRUE(load(name, zipped)) << format;
        EXPECT_EQ(phrases(), expected) << format;
    }
}
