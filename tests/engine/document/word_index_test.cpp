#include "api/open_book.h"
#include "document/document.h"
#include "engine/support/reader_fixture.h"
#include "foundation/text.h"

#include <ust/navigation.h>
#include <ust/position.h>

using namespace ust;

namespace {

bool readable(const Document& book, const Text& text) {
    return hasWordsOfItsOwn(book, text);
}

/// The words that each text read of those that the lookups lead to, from one end of the book to the other.
std::vector<std::string> chain(const Document& book, bool forward) {
    std::vector<Text*> all;
    book.traverseAllSyncs<Text>([&](Text& text) { all.push_back(&text); });
    std::vector<std::string> reached;
    if (all.empty())
        return reached;
    Text* at = forward ? all.front() : all.back();
    if (readable(book, *at))
        reached.emplace_back(trimmed(book.phraseWords.of(*at)));
    while ((at = forward ? book.wordIndex().after(*at) : book.wordIndex().before(*at)))
        reached.emplace_back(trimmed(book.phraseWords.of(*at)));
    return reached;
}

/// From every text of the book, each way, the index finds what a walk of the tree finds.
void expectAsWalked(const Document& book, const std::string& name) {
    const auto hasWords = [&](const Text& text) { return readable(book, text); };
    book.traverseAllSyncs<Text>([&](Text& text) {
        EXPECT_EQ(book.wordIndex().after(text), book.findAfter<Text>(text, hasWords)) << name << ' ' << text.id();
        EXPECT_EQ(book.wordIndex().before(text), book.findBefore<Text>(text, hasWords)) << name << ' ' << text.id();
    });
}

std::string repeated(std::string_view piece, int times) {
    std::string all;
    for (int time = 0; time < times; ++time)
        all += piece;
    return all;
}

class WordIndexOfABook : public test::ReaderFixture {};

} // namespace

TEST_F(WordIndexOfABook, LeadsFromEachTextToTheNearestWordsEachWay) {
    using Texts = std::vector<std::string>;
    const std::string emptyRun = repeated("<div></div>", 50);
    // A narrated phrase whose element begins with another: the phrase's text has no content, and reads the words of
    // both.
    test::BookFiles narrated = test::TalkingBook{.chapters = {{{{"Heading"}, {"One"}, {"Two"}}}}}.epub3();
    std::string& chapter = narrated["OEBPS/ch1.xhtml"];
    chapter.replace(chapter.find(">One<"), 5, "><em id='inner'>Note:</em> blah<");
    const struct {
        const char* name;
        std::string bytes;
        Texts texts;
    } books[] = {
        {"none.epub", test::Epub{.chapters = {"<div><div></div></div><p>&#160;</p>"}}.files().zipped(), {}},
        {"ends.epub",
         test::Epub{.chapters = {"<p>First.</p>" + emptyRun + "<p>Last.</p>"}}.files().zipped(),
         {"First.", "Last."}},
        // Chapters of nothing but empty elements around the one that has words.
        {"chapters.epub",
         test::Epub{.chapters = {emptyRun, "<div><p>Only.</p></div>", emptyRun}}.files().zipped(),
         {"Only."}},
        // A text within a text, a paragraph of a full stop alone, which has no word, and one of no-break spaces.
        {"inline.html",
         "<html><body><h1>Title</h1><p>Another <em>one</em> there.</p><p>.</p><p>&#160;&#160;</p><div><p>Inner."
         "</p></div></body></html>",
         {"Title", "Another", "one", "there.", "Inner."}},
        // Groups of lines that wait to be made: the one between holds only no-break spaces.
        {"lines.txt", "First\n" + repeated("\u00a0\n", 320) + "Last", {"First", "Last"}},
        {"narrated.epub", narrated.zipped(), {"Heading", "Note: blah", "Note:", "blah", "Two"}},
    };
    for (const auto& [name, bytes, texts] : books) {
        ASSERT_TRUE(load(name, bytes)) << name;
        const Document& book = *reader().document();
        EXPECT_EQ(chain(book, true), texts) << name;
        EXPECT_EQ(chain(book, false), Texts(texts.rbegin(), texts.rend())) << name;
        expectAsWalked(book, name);
    }
}

TEST_F(WordIndexOfABook, TakesAStepPastEmptyElementsWithoutVisitingThem) {
    ASSERT_TRUE(load({.chapters = {"<p>First.</p>" + repeated("<div></div>", 1'000) + "<p>Last.</p>"}}));
    const DocumentPtr book = reader().document();
    // Words put among the empty elements once the book is counted are met by a walk, and not by the index.
    auto& stray = book->items.make<Text>();
    stray.content = "Stray";
    SyncItem* within = &stray;
    for (const auto type : {TextFragment::Types::Paragraph, TextFragment::Types::Sentence, TextFragment::Types::Word}) {
        auto& piece = book->items.makeChild<TextFragment>(*within);
        piece.type = type;
        piece.length = stray.content.size();
        within = &piece;
    }
    book->textIndex[500]->insertAfter(stray);
    ASSERT_TRUE(readable(*book, stray));
    for (const int mode : {nav_EngineDefault, nav_Sentence, nav_Word, nav_Paragraph, nav_TextSync}) {
        ASSERT_TRUE(ust_reader_navigation_nextOfMode(mode)) << mode;
        EXPECT_STREQ(ust_reader_currenttext_get(), "Last.") << mode;
        ASSERT_TRUE(ust_reader_navigation_prevOfMode(mode)) << mode;
        EXPECT_STREQ(ust_reader_currenttext_get(), "First.") << mode;
    }
}

TEST_F(WordIndexOfABook, IsMadeWithoutTheWordsThatWaitToBeMade) {
    const std::string longParagraph = repeated("word ", 20'000);
    ASSERT_TRUE(load({.chapters = {"<p>Before.</p><p>" + longParagraph + "</p><p>" + repeated("\u00a0 ", 30'000) +
                                   "</p><p>After.</p>"}}));
    const Document& book = *reader().document();
    ASSERT_EQ(paragraphsWaiting(), 2);
    const Text& before = *book.textIndex.front();
    ASSERT_EQ(trimmed(before.content), "Before.");
    // The long paragraph of words is made as the lookup reaches it, and the one of spaces is passed over unmade.
    const Text* found = book.wordIndex().after(before);
    EXPECT_EQ(paragraphsWaiting(), 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->firstWord()->text(), "word");
    found = book.wordIndex().after(*found);
    ASSERT_TRUE(found);
    EXPECT_EQ(trimmed(found->content), "After.");
    EXPECT_EQ(paragraphsWaiting(), 1);
}

TEST(WordIndex, KnowsOnlyTheTextsThatTheBookCounted) {
    // A text made once the book is counted, as a title page is, is not in the index, and a step from it walks; a step
    // from a counted text passes it.
    Document book;
    Seq& root = book.makeMainSeq(book.addSection("s"));
    const auto text = [&](const char* content) -> Text& {
        auto& made = book.items.make<Text>();
        made.content = content;
        return made;
    };
    Text& first = text("First");
    root.addChild(first);
    root.addChild(text(""));
    Text& last = text("Last");
    root.addChild(last);
    book.calcTotals();
    Text& late = text("Late");
    first.insertBefore(late);
    Text& later = text("Later");
    last.insertBefore(later);

    EXPECT_EQ(book.wordIndex().after(late), &first);
    EXPECT_EQ(book.wordIndex().before(late), nullptr);
    EXPECT_EQ(book.wordIndex().after(first), &last);
    EXPECT_EQ(book.wordIndex().before(last), &first);
    EXPECT_EQ(book.wordIndex().before(later), &first);
    // Counted again, the book has an index of what it now holds.
    book.calcTotals();
    EXPECT_EQ(book.wordIndex().after(first), &later);
    EXPECT_EQ(book.wordIndex().before(first), &late);
}
