#include "engine/support/printed_pdf.h"
#include "engine/support/reader_fixture.h"
#include "foundation/utf8.h"
#include "office/pdf_lines.h"
#include "support/pdf_builder.h"

#include <poppler.h>
#include <ust/gobject_ptr.h>
#include <ust/load.h>

#include <map>
#include <sstream>

namespace ust {
namespace {

using test::PrintedPdf;
using testing::ElementsAreArray;

/// Words that each differ from the others, so that any one read out of its place shows.
std::string prose(int count, int seed) {
    static constexpr const char* stems[] = {"river",  "stone",  "lantern", "quiet",  "morning", "harbour", "violet",
                                            "engine", "garden", "copper",  "window", "thunder", "paper",   "silver"};
    std::string text;
    for (int word = 0; word < count; ++word)
        text += std::string(word ? " " : "") + stems[(seed * 7 + word * 5) % std::size(stems)] + std::to_string(seed) +
                "x" + std::to_string(word);
    return text;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

class PdfLayout : public test::ReaderFixture {
protected:
    PdfLayout() { ust_reader_load_set_pdf_password(""); }

    bool load(std::string_view bytes) { return ReaderFixture::load(std::to_string(++files_) + ".pdf", bytes); }

    static std::vector<std::string> wordsRead() {
        std::string all;
        for (const std::string& text : texts())
            all += text + ' ';
        return wordsOf(all);
    }

private:
    int files_ = 0;
};

/// Each column with its own headings and paragraphs, whose lines do not line up with those of the next column, under
/// a title across the page, as an office suite or a typesetter sets them.
TEST_F(PdfLayout, ReadsEachColumnToItsEndBeforeTheNext) {
    for (const int columns : {2, 3}) {
        PrintedPdf pdf;
        std::string source;
        const auto set = [&](double left, double top, double width, const std::string& text,
                             const PrintedPdf::Style& style) {
            source += text + ' ';
            return pdf.text(left, top, width, text, style);
        };
        const double gutter = 12;
        const double width = (495 - gutter * (columns - 1)) / columns;
        for (int page = 0; page < 2; ++page) {
            set(50, 40, 495, "Title of page " + std::to_string(page + 1), {.size = 16, .bold = true});
            for (int column = 0; column < columns; ++column) {
                const double left = 50 + column * (width + gutter);
                double top = 70;
                for (int paragraph = 0; paragraph < 4; ++paragraph) {
                    if ((column + paragraph) % 3 == 1)
                        top += 8 +
                               set(left, top + 8, width, std::to_string(paragraph + 1) + " Heading",
                                   {.size = 11, .bold = true}) +
                               4;
                    const double size = column == 0 && paragraph == 0 ? 8.5 : 9.5;
                    top += set(left, top, width, prose(columns == 2 ? 40 : 24, page * 100 + column * 10 + paragraph),
                               {.size = size, .justified = true, .indent = 12}) +
                           3;
                }
            }
            set(50, 780, 495, "A closing line across the page under the columns. " + prose(12, page), {});
            pdf.nextPage();
        }
        ASSERT_TRUE(load(pdf.bytes())) << columns;
        EXPECT_THAT(wordsRead(), ElementsAreArray(wordsOf(source))) << columns << " columns";
    }
}

TEST_F(PdfLayout, ReadsATableRowByRowBeforeTheTextUnderIt) {
    PrintedPdf pdf;
    std::string source = "A paragraph before the table. ";
    pdf.text(50, 50, 495, source);
    const char* const rows[][3] = {{"Name", "Item", "Count"},         {"Alice", "lantern", "three"},
                                   {"Bob", "copper kettle", "seven"}, {"Chen", "violet", "twelve"},
                                   {"Dana", "marble", "four"},        {"Eve", "paper", "nine"}};
    for (int row = 0; row < 6; ++row) {
        for (int cell = 0; cell < 3; ++cell) {
            pdf.text(60 + cell * 150, 90 + row * 14, 140, rows[row][cell]);
            source += std::string(rows[row][cell]) + ' ';
        }
    }
    const std::string after = "Between. " + prose(40, 7);
    pdf.text(60, 178, 140, "Between.");
    pdf.text(50, 200, 495, prose(40, 7));
    ASSERT_TRUE(load(pdf.bytes()));
    EXPECT_THAT(wordsRead(), ElementsAreArray(wordsOf(source + after)));
    // Cells stay apart, each in its own box.
    EXPECT_THAT(texts(), testing::Contains(testing::HasSubstr("Bob copper kettle seven")));
}

TEST_F(PdfLayout, ReadsVerticalLinesDownwardFromTheRightmost) {
    const std::string text = "三日前に書かれた本を読みました。これは縦書きの日本語の文章です。行は右から左へ並び、"
                             "文字は上から下へ読みます。";
    PrintedPdf pdf;
    pdf.verticalText(545, 60, 200, text, {.font = "Noto Serif CJK JP", .size = 14});
    ASSERT_TRUE(load(pdf.bytes()));
    std::string read;
    for (const std::string& word : wordsRead())
        read += word;
    EXPECT_EQ(read, text);
}

TEST_F(PdfLayout, JoinsADropCapitalToTheRestOfItsWord) {
    PrintedPdf pdf;
    const std::string rest = "herefore the story begins with one large letter beside its first lines. " + prose(60, 3);
    pdf.text(50, 50, 40, "T", {.size = 40});
    pdf.text(85, 58, 460, rest);
    // A capital that only begins a heading above the text is no drop capital.
    pdf.text(50, 300, 400, "A", {.size = 30});
    pdf.text(50, 340, 400, "heading and its text");
    ASSERT_TRUE(load(pdf.bytes()));
    EXPECT_THAT(wordsRead(), ElementsAreArray(wordsOf("T" + rest + " A heading and its text")));
}

/// Each line as it is shown, from the left, with a space after each word that Poppler's words say one follows.
std::vector<std::string> linesShown(const test::Pdf& pdf) {
    auto opened = platform::PdfFile::openContents(pdf.bytes(), "");
    const auto page = std::get<platform::PdfFile>(opened).readPage(0).value();
    std::vector<std::string> lines;
    for (const PdfLine& line : linesOf(page.words, page.spaces, page.textless)) {
        std::string& shown = lines.emplace_back();
        for (const PdfLineWord& word : line.words) {
            EXPECT_EQ(word.fontSize, 10) << shown;
            for (const platform::PdfCharacter& character : word.characters)
                appendUtf8(shown, character.code);
            if (word.spaceAfter)
                shown += ' ';
        }
    }
    return lines;
}

/// Poppler drops the spaces that a file draws, and the gaps they leave may be narrow.
TEST(PdfWords, KeepTheSpacesThatTheFileDrawsOrThatTheirGapsLeave) {
    const test::Pdf pdf{.pages = {{
                            .lines = {{72, 250, "exam"},
                                      {72 + 24 + 0.5, 250, "ple"},
                                      {72 + 44, 250, "apart"},
                                      {200, 300, "שלום ולש", true}},
                            // Spaces half a point wide.
                            .drawing = " BT/F 10 Tf -5.5 Tw 72 592 Td (tight words here) Tj ET",
                        }}};
    EXPECT_THAT(linesShown(pdf), ElementsAreArray({"tight words here", "example apart", "שלו םולש"}));
}

/// A space drawn beside a word narrower than the reach of a space, as Nastaliq draws a letter that begins a word within
/// the advance of the one after it, parts only the gap whose middle stands nearer its own: after the narrow word, or
/// before it.
TEST(PdfWords, TakeASpaceDrawnForTheOneGapItStandsNearest) {
    const auto word = [](const char* letters, double left, double right) {
        platform::PdfWord drawn{.fontSize = 10};
        for (const char* letter = letters; *letter; ++letter)
            drawn.characters.push_back({.code = static_cast<char32_t>(*letter), .box = {left, 100, right, 110}});
        return drawn;
    };
    const struct {
        double narrowLeft;
        double nextLeft;
        platform::PdfRect space;
        bool before;
        bool after;
    } cases[] = {
        {22, 25, {22, 108, 24, 108}, false, true},
        {21, 30, {21, 108, 23, 108}, true, false},
    };
    for (const auto& [narrowLeft, nextLeft, space, before, after] : cases) {
        const std::vector<PdfLine> lines =
            linesOf({word("ab", 0, 20), word("c", narrowLeft, narrowLeft + 1), word("de", nextLeft, nextLeft + 20)},
                    {space}, {});
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].words.size(), 3u);
        EXPECT_EQ(lines[0].words[0].spaceDrawn, before) << narrowLeft;
        EXPECT_EQ(lines[0].words[1].spaceDrawn, after) << narrowLeft;
    }
}

/// The space drawn in each gap between a line's words is found wherever the file draws it among the spaces of its row,
/// also one that begins within the word before it, as a space stretched back over the word's end, and one drawn
/// from its end back towards its start; a space that stands within a word parts nothing.
TEST(PdfWords, FindTheSpaceDrawnInEachGapWhereverTheRowHoldsIt) {
    const auto word = [](const char* letters, double left) {
        platform::PdfWord drawn{.fontSize = 10};
        for (const char* letter = letters; *letter; ++letter, left += 10)
            drawn.characters.push_back({.code = static_cast<char32_t>(*letter), .box = {left, 100, left + 10, 110}});
        return drawn;
    };
    const auto space = [](double start, double end) { return platform::PdfRect{start, 108, end, 108}; };
    const struct {
        const char* name;
        std::vector<platform::PdfRect> spaces;
        bool first;
        bool second;
    } cases[] = {
        {"in order", {space(20, 26), space(46, 52)}, true, true},
        {"drawn from the last", {space(46, 52), space(20, 26)}, true, true},
        {"the first begun within its word", {space(14, 26), space(46, 52)}, true, true},
        {"the first drawn backwards", {space(30, 24), space(46, 52)}, true, true},
        {"within the middle word", {space(40, 42)}, false, false},
    };
    for (const auto& [name, spaces, first, second] : cases) {
        const std::vector<PdfLine> lines = linesOf({word("ab", 0), word("cd", 26), word("ef", 52)}, spaces, {});
        ASSERT_EQ(lines.size(), 1u) << name;
        ASSERT_EQ(lines[0].words.size(), 3u) << name;
        EXPECT_EQ(lines[0].words[0].spaceDrawn, first) << name;
        EXPECT_EQ(lines[0].words[1].spaceDrawn, second) << name;
    }
}

/// A text map may give a Latin letter for a piece of a Nastaliq letter, set off the baseline of the Arabic glyphs
/// around it: touching the glyph before it, it and the letter after it go on with the line; a space's width apart, it
/// is a word of its own that stands on a baseline of its own.
TEST(PdfWords, KeepAStrayLatinPieceOfAnArabicWordOnItsLine) {
    const auto glyph = [](char32_t letter, double left, double top) {
        return platform::PdfWord{.characters = {{.code = letter, .box = {left, top, left + 5, top + 13}}},
                                 .fontSize = 10};
    };
    for (const double gap : {0.0, 3.0}) {
        const std::vector<PdfLine> lines =
            linesOf({glyph(U'\u0645', 0, 100), glyph(U'\u062A', 5, 101), glyph(U'a', 10 + gap, 97),
                     glyph(U'\u0633', 15 + gap, 96), glyph(U'\u0627', 20 + gap, 100)},
                    {}, {});
        EXPECT_EQ(lines.size() == 1, gap == 0) << gap;
    }
}

/// A number drawn close after a word of Nastaliq raised on its slope goes on with the line where it stands on the
/// baseline that most of the line's letters stand on; a cell's width apart, or off that baseline, it does not.
TEST(PdfWords, KeepANumberOnTheBaselineOfANastaliqLineOnIt) {
    const auto word = [](std::u32string letters, double left, double right, double baseline, double height) {
        platform::PdfWord drawn{.fontSize = 10, .baseline = platform::PdfRect{left, baseline, left, baseline}};
        for (const char32_t letter : letters)
            drawn.characters.push_back({.code = letter, .box = {left, baseline - height + 4, right, baseline + 4}});
        return drawn;
    };
    const struct {
        double gap;
        double numberBaseline;
        std::size_t lines;
    } cases[] = {{2, 110, 1}, {25, 110, 2}, {2, 106, 2}};
    for (const auto& [gap, numberBaseline, count] : cases) {
        const std::vector<PdfLine> lines =
            linesOf({word(U"\u0645", 0, 6, 110, 18), word(U"\u062A", 8, 14, 110, 18), word(U"\u0633", 16, 22, 110, 18),
                     word(U"\u0633\u06D2", 24, 34, 104, 18), word(U"12", 34 + gap, 44 + gap, numberBaseline, 12)},
                    {}, {});
        EXPECT_EQ(lines.size(), count) << gap << ' ' << numberBaseline;
    }
}

/// Poppler leaves out of its words a glyph drawn off the page, whose letters then are not those of the glyphs drawn:
/// no letter is taken for the further letter of a glyph that it does not belong to.
TEST(PdfWords, MarkTheLettersOfAGlyphOnlyWhereTheyAreThoseDrawn) {
    const std::string drawn = "BT/F 10 Tf 200 692 Td[(" + test::encoded("لا") + ")-100000(" + test::encoded("ب") +
                              ")100600(" + test::encoded("لا") + ")(" + test::encoded("ب") + ")]TJ ET";
    auto opened = platform::PdfFile::openContents(test::Pdf{.pages = {{.drawing = drawn}}}.bytes(), "");
    const auto page = std::get<platform::PdfFile>(opened).readPage(0).value();
    std::u32string letters;
    for (const platform::PdfWord& word : page.words) {
        for (const platform::PdfCharacter& character : word.characters) {
            letters += character.code;
            EXPECT_FALSE(character.continuesGlyph) << letters.size();
        }
    }
    EXPECT_EQ(letters, U"لالاب");
}

/// Where the file embeds its fonts' programs, each glyph's ink reaches as the program draws it, whatever the box that
/// the font's ascent and descent give it: TeX's letters of one font, whose boxes are alike, reach up to their x-height
/// or to their ascenders and down to the baseline or past it; LuaTeX's Arabic letters with marks stacked over them
/// reach above their boxes. Where no glyph of a font reaches past its box by more than an accent may, as Computer
/// Modern's, the box stands for its ink. A font that the file does not embed tells no ink.
TEST(PdfWords, GiveEachGlyphTheInkOfTheFontProgramThatTheFileEmbeds) {
    const auto read = [](const char* name) {
        auto opened = platform::PdfFile::openContents(
            test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / name), "");
        return std::get<platform::PdfFile>(opened).readPage(0).value();
    };
    // Of each letter, how far below its box's top its ink begins and how far above its box's bottom it ends.
    std::map<char32_t, std::pair<double, double>> latin;
    double size = 0;
    for (const platform::PdfWord& word : read("ligatures-latex-t1-lmodern.pdf").words) {
        for (const platform::PdfCharacter& character : word.characters) {
            ASSERT_TRUE(character.inked()) << static_cast<std::uint32_t>(character.code);
            EXPECT_LE(character.inkBelowTopPoints() + character.inkAboveBottomPoints(), character.box.height());
            latin.emplace(character.code, std::pair(character.inkBelowTopPoints(), character.inkAboveBottomPoints()));
            size = character.box.height();
        }
    }
    // Boxed alike, inked apart.
    EXPECT_GT(latin.at(U'o').first - latin.at(U'l').first, 0.15 * size) << "l reaches higher";
    EXPECT_NEAR(latin.at(U'o').second, latin.at(U'l').second, 0.05 * size) << "both stand on the baseline";
    EXPECT_GT(latin.at(U'o').second, 0.1 * size) << "o reaches down to its baseline alone";
    EXPECT_GT(latin.at(U'o').second - latin.at(U'y').second, 0.1 * size) << "y reaches below it";
    for (const platform::PdfWord& word : read("para-latex.pdf").words) {
        for (const platform::PdfCharacter& character : word.characters) {
            EXPECT_EQ(character.inkBelowTop, 0) << static_cast<std::uint32_t>(character.code);
            EXPECT_EQ(character.inkAboveBottom, 0) << static_cast<std::uint32_t>(character.code);
        }
    }

    std::size_t aboveBoxes = 0;
    for (const platform::PdfWord& word : read("para-lualatex-arabic-pointed.pdf").words) {
        for (const platform::PdfCharacter& character : word.characters) {
            ASSERT_TRUE(character.inked()) << static_cast<std::uint32_t>(character.code);
            aboveBoxes += character.inkBelowTopPoints() < -0.1 * character.box.height() ? 1 : 0;
        }
    }
    EXPECT_GT(aboveBoxes, 10u);

    auto opened =
        platform::PdfFile::openContents(test::Pdf{.pages = {{.drawing = "BT/F 10 Tf 72 700 Td(lx)Tj ET"}}}.bytes(), "");
    const platform::PdfPageText page = std::get<platform::PdfFile>(opened).readPage(0).value();
    ASSERT_FALSE(page.words.empty());
    for (const platform::PdfWord& word : page.words) {
        for (const platform::PdfCharacter& character : word.characters)
            EXPECT_FALSE(character.inked());
    }
}

/// A book that loses its end, as a broken download does, opens as far as it can be read and is told as damaged; so is
/// one whose table of objects is wrong. A whole one is not.
TEST_F(PdfLayout, TellsAFileCutShortOrRebuiltAndOpensItsPages) {
    test::Pdf book;
    for (int page = 0; page < 10; ++page) {
        book.pages.push_back(test::pageOfLines({"Page " + std::to_string(page + 1)}));
        book.outline.push_back({u"Part", page});
    }
    const std::string whole = book.bytes();
    ASSERT_TRUE(load(whole));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_NoError);
    EXPECT_THAT(loadErrors(), testing::Not(testing::Contains(testing::HasSubstr("Damaged part"))));

    // The catalogue and a trailer first, as a file made for the web has them, so that they outlive the cut. The table
    // of objects no longer fits the file.
    std::string moved = whole;
    const std::size_t catalogue = moved.rfind("obj\n<</Type/Catalog");
    const std::size_t start = moved.rfind('\n', moved.rfind(' ', moved.rfind(' ', catalogue) - 1)) + 1;
    const std::size_t end = moved.find("endobj\n", catalogue) + 7;
    const std::string object = moved.substr(start, end - start);
    moved.erase(start, end - start);
    const std::string root = object.substr(0, object.find(" obj")) + " R";
    moved.insert(moved.find('\n') + 1, object + "trailer\n<</Size 99/Root " + root + ">>\n");
    for (const std::string& bytes : {moved.substr(0, moved.size() * 9 / 10), moved}) {
        ASSERT_TRUE(load(bytes));
        EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
        EXPECT_THAT(loadErrors(), testing::Contains(testing::HasSubstr("Damaged part")));
        EXPECT_THAT(texts(), testing::IsSupersetOf({"Page 1", "Page 9"}));
    }
}

/// The application draws a PDF book's cover through Poppler's GLib interface, on a thread of its own, while the
/// engine reads books: Poppler's settings, which both share, outlive every cover.
TEST_F(PdfLayout, ReadsBooksBeforeWhileAndAfterCoversAreDrawn) {
    const std::string book = test::Pdf{.pages = {test::pageOfLines({"Page 1"})}}.bytes();
    const auto cover = [&] {
        const ust::Owned<GBytes, g_bytes_unref> bytes(g_bytes_new(book.data(), book.size()));
        return ust::GObjectPtr<PopplerDocument>(poppler_document_new_from_bytes(bytes.get(), nullptr, nullptr));
    };
    for (int round = 0; round < 2; ++round) {
        auto drawn = cover();
        ASSERT_TRUE(drawn);
        ASSERT_TRUE(load(book));
        EXPECT_THAT(texts(), ElementsAreArray({"Page 1"}));
        drawn.reset();
        ASSERT_TRUE(load(book)) << round;
        EXPECT_THAT(texts(), ElementsAreArray({"Page 1"})) << round;
    }
    std::jthread covers([&] {
        for (int drawn = 0; drawn < 20; ++drawn)
            EXPECT_TRUE(cover());
    });
    for (int read = 0; read < 20; ++read)
        ASSERT_TRUE(load(book));
}

} // namespace
} // namespace ust
