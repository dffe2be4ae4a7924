#include "engine/support/reader_fixture.h"
#include "foundation/utf8.h"
#include "support/folders.h"

#include <ust/search.h>

using namespace testing;

namespace {

/// The paragraph whose stressed words, link and strong word are texts of their own where the book's markup keeps them.
constexpr const char* markedParagraph =
    "The keeper rows <em>out past the</em> <a href='#top'>harbour wall</a> at dusk, and "
    "<strong>her</strong> dog waits.";

/// The same few paragraphs as each producer writes them (see search/README.md), and as talking books and a DTBook
/// made of them.
struct Book {
    const char* name;
    std::string bytes;
};

std::vector<Book> books() {
    const std::filesystem::path folder = test::sourceFolder() / "tests/engine/api/search";
    std::vector<Book> books;
    for (const char* name : {"phrases-pandoc.docx", "phrases-writer.docx", "phrases-pandoc.epub", "phrases.html",
                             "phrases.txt", "phrases-chromium.pdf", "phrases-lualatex.pdf"})
        books.push_back({name, test::readFile(folder / name)});
    const test::TalkingBook talking{.chapters = {{{{"Harbour notes"},
                                                   {"The tide doesn’t wait for the keeper, and “the lamp” stays lit."},
                                                   {markedParagraph},
                                                   {"Ὁ δ’ ἄλλοι εἶπον ταῦτα."},
                                                   {"例えば、この段落は短い。"},
                                                   {"ÉCLAIR au café."}}}}};
    books.push_back({"daisy202.zip", talking.daisy202().zipped()});
    books.push_back({"daisy3.zip", talking.daisy3().zipped()});
    std::string level = "<h1 id='top'>Harbour notes</h1>";
    // Here an anchor stands between the words and the comma, with white space before it that the comma folds away.
    std::string anchored = markedParagraph;
    anchored.replace(anchored.find(", and"), 1, " <a id='dusk'></a>,");
    const std::string paragraphs[] = {"The tide doesn’t wait for the keeper, and “the lamp” stays lit.", anchored,
                                      "Ὁ δ’ ἄλλοι εἶπον ταῦτα.", "例えば、この段落は短い。", "ÉCLAIR au café."};
    for (const std::string& paragraph : paragraphs)
        level += "<p>" + paragraph + "</p>";
    books.push_back({"dtbook.xml", test::dtbookOf("Harbour notes", level)});
    return books;
}

class SearchForms : public test::ReaderFixture {};

} // namespace

/// What a reader types or pastes finds the phrase in every format, however the producer spelled its quotes, marks and
/// ideographs, and the hit covers the phrase as the book itself spells it, no more and no less. A phrase that runs on
/// from one text into the emphasis, link or strong word after it in its paragraph is a hit of the text where it begins,
/// up to that text's end.
TEST_F(SearchForms, EveryFormFindsThePhraseInEveryFormat) {
    const struct {
        const char* query;
        std::vector<std::string_view> booksForms;
    } cases[] = {
        {"doesn't wait", {"doesn’t wait", "doesn't wait"}},
        {"doesn’t wait", {"doesn’t wait", "doesn't wait"}},
        {"DOESNʼT WAIT", {"doesn’t wait", "doesn't wait"}},
        {"\"the lamp\"", {"“the lamp”", "\"the lamp\""}},
        // Polytonic Greek's elision mark as a keyboard, a text of the classics or a word processor gives it.
        {"δ' ἄλλοι", {"δ’ ἄλλοι", "δ' ἄλλοι"}},
        {"δ’ ἄλλοι", {"δ’ ἄλλοι", "δ' ἄλλοι"}},
        {"δʼ ἄλλοι", {"δ’ ἄλλοι", "δ' ἄλλοι"}},
        {"δ᾽ ἄλλοι", {"δ’ ἄλλοι", "δ' ἄλλοι"}},
        // LuaLaTeX's text map gives two of these ideographs as their compatibility forms.
        {"例えば", {"例えば", "\uF9B5えば"}},
        {"\uF9B5えば", {"例えば", "\uF9B5えば"}},
        {"段落", {"段落", "段\uF918"}},
        {"éclair", {"ÉCLAIR"}},
        {"CAFE\u0301.", {"café."}},
        // Pasted from a page or a mail, with its line break, a tab or the spaces of a justified line.
        {"doesn’t\nwait", {"doesn’t wait", "doesn't wait"}},
        {"the\tkeeper,\r\n and", {"the keeper, and"}},
        {"keeper,  and", {"keeper, and"}},
        // White space before a comma or a full stop is the markup's or the typesetter's.
        {"the keeper , and", {"the keeper, and"}},
        // Across an emphasis, a link and a strong word, within the paragraph.
        {"keeper rows out past", {"keeper rows out past", "keeper rows"}},
        {"past the harbour", {"past the harbour", "past the"}},
        {"the harbour wall at dusk", {"the harbour wall at dusk", "the"}},
        {"wall at dusk , and her dog", {"wall at dusk, and her dog", "wall"}},
        {"and her dog waits.", {"and her dog waits.", "and"}},
        {"at dusk,", {"at dusk,", "at dusk"}},
        {"rows\nOUT PAST THE\tHarbour Wall", {"rows out past the harbour wall", "rows"}},
    };
    for (const auto& [name, bytes] : books()) {
        ASSERT_TRUE(load(name, bytes)) << name;
        for (const auto& [query, booksForms] : cases) {
            ASSERT_TRUE(ust_reader_search_exactIgnoreCase(query)) << name << ": " << query;
            ASSERT_EQ(ust_reader_search_getCount(), 1u) << name << ": " << query;
            const std::string text = ust_reader_search_getText(0);
            const unsigned start = ust_reader_search_getMatchStartByte(0);
            const unsigned end = ust_reader_search_getMatchEndByte(0);
            ASSERT_LE(start, end) << name << ": " << query;
            ASSERT_LE(end, text.size()) << name << ": " << query;
            const std::string found = text.substr(start, end - start);
            EXPECT_THAT(booksForms, Contains(found)) << name << ": " << query;
            EXPECT_EQ(ust_reader_search_getMatchStartCharacter(0),
                      ust::utf8_bytePositionToCharacterPosition(text, start))
                << name << ": " << query;
            EXPECT_EQ(ust_reader_search_getMatchEndCharacter(0), ust::utf8_bytePositionToCharacterPosition(text, end))
                << name << ": " << query;
        }
        // Other letters, or a letter without its mark, are not the phrase.
        // Nor does a phrase run on past its paragraph's end, or its heading's.
        for (const char* query : {"doesnt wait", "cafe.", "δ ἄλλοι", "stays lit. The keeper", "dog waits. Ὁ",
                                  "notes The tide", "rowsout"}) {
            ASSERT_TRUE(ust_reader_search_exactIgnoreCase(query));
            EXPECT_EQ(ust_reader_search_getCount(), 0u) << name << ": " << query;
        }
    }
}
