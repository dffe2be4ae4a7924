#include "office/pdf_delimited_rows.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

constexpr double size = 10.9;

/// A word of a font of mathematics, its glyphs side by side across the rectangle, in points from the page's top left.
PdfLineWord wordOf(std::u32string_view text, PdfRect rect, int rotation = 0) {
    PdfLineWord word{.fontSize = size, .rotation = rotation};
    const double width = rect.width() / static_cast<double>(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        PdfCharacter glyph{.code = text[at],
                           .box = {rect.left + width * static_cast<double>(at), rect.top,
                                   rect.left + width * static_cast<double>(at + 1), rect.bottom},
                           .mathematical = true};
        glyph.setInk(0, 0);
        word.characters.push_back(glyph);
    }
    return word;
}

/// A bracket that TeX hangs from its box, its ink reaching `below` points under it.
PdfLineWord hanging(char32_t bracket, PdfRect rect, double below) {
    PdfLineWord word = wordOf(std::u32string(1, bracket), rect);
    word.characters.front().setInk(0, -below);
    return word;
}

/// A piece of a tall bracket, its ink reaching the given points into its box from its top and its bottom.
PdfLineWord pieceOf(char32_t piece, PdfRect rect, double belowTop, double aboveBottom, int rotation = 0) {
    PdfLineWord word = wordOf(std::u32string(1, piece), rect, rotation);
    word.characters.front().setInk(belowTop, aboveBottom);
    return word;
}

PdfLine lineOf(std::vector<PdfLineWord> words) {
    PdfLine line;
    line.words = std::move(words);
    return line;
}

/// Each line's text, and whether it stands within the delimiters.
std::vector<std::pair<std::string, bool>> read(std::vector<PdfLine> lines, std::vector<PdfRect> textlessInk = {}) {
    keepDelimitedRowsInTheirLine(lines, std::move(textlessInk));
    std::vector<std::pair<std::string, bool>> read;
    for (const PdfLine& line : lines) {
        std::string text;
        for (const PdfLineWord& word : line.words) {
            if (!text.empty())
                text += ' ';
            for (const PdfCharacter& glyph : word.characters)
                text += glyph.code < 0x80 ? static_cast<char>(glyph.code) : '?';
        }
        read.emplace_back(text, line.withinDelimiters);
    }
    return read;
}

/// The rows of a matrix in tall brackets, as pdfTeX draws them after the opening bracket, stand within the brackets,
/// each cell a line of its own, and so does the line that goes on after them; the line of text under the formula,
/// which begins at the margin, stands outside, as does a line that begins back before the opening bracket, which
/// ends the formula. Where the text map gives only a bracket's top, the rows under it tell how far it reaches.
TEST(PdfDelimitedRows, KeepTheRowsWithinTallBracketsInTheirFormula) {
    const PdfLine lead = lineOf({wordOf(U"R", {175.6, 90.4, 183.9, 100.1}), wordOf(U"=", {187.0, 90.4, 195.5, 100.1})});
    const PdfLine opening =
        lineOf({hanging(U'(', {198.5, 82.2, 206.5, 89.2}, 19.2), wordOf(U"0", {206.5, 83.6, 212.0, 93.3})});
    const PdfLine first = lineOf({wordOf(U"-1", {222.0, 83.0, 235.9, 93.3})});
    const PdfLine second =
        lineOf({wordOf(U"1", {206.5, 97.2, 212.0, 106.9}), wordOf(U"0", {226.2, 97.2, 231.7, 106.9})});
    const PdfLine closing = lineOf({hanging(U')', {235.9, 82.2, 243.9, 89.2}, 19.2)});
    const PdfLine rest = lineOf({wordOf(U"=b", {247.0, 90.4, 262.0, 100.1})});
    const PdfLine text = lineOf({wordOf(U"whose", {56.7, 120.8, 85.2, 130.5})});
    const PdfLine back = lineOf({wordOf(U"x", {150.0, 97.2, 156.0, 106.9})});
    // Under the formula though right of the bracket, and a line of text that runs down the page within its height:
    // turned, or of upright glyphs one under the other, as a fraction's numerator and denominator in TeX's font of
    // text.
    const PdfLine under = lineOf({wordOf(U"n", {240.0, 120.8, 246.0, 130.5})});
    PdfLine turned =
        lineOf({wordOf(U"a", {250.0, 84.0, 256.0, 94.0}, 1), wordOf(U"b", {250.0, 95.0, 256.0, 105.0}, 1)});
    for (PdfLineWord& word : turned.words)
        word.characters.front().mathematical = false;
    PdfLine stacked = turned;
    stacked.upright = true;
    // The top of a column of pieces, the rest of which the text map leaves out, over three rows.
    const PdfLine top =
        lineOf({hanging(U'[', {177.9, 143.1, 185.2, 150.1}, 12.7), wordOf(U"1", {185.2, 144.3, 190.6, 154.0})});
    const PdfLine middle = lineOf({wordOf(U"4", {185.2, 157.9, 190.6, 167.6})});
    const PdfLine last = lineOf({wordOf(U"7", {185.2, 171.4, 190.6, 181.1})});
    const PdfLine shut = lineOf({hanging(U']', {221.5, 143.1, 228.7, 150.1}, 12.7)});
    // A second such column right after it, which its own rows tell the reach of.
    const PdfLine between =
        lineOf({hanging(U']', {221.5, 143.1, 228.7, 150.1}, 12.7), hanging(U'[', {231.0, 143.1, 238.2, 150.1}, 12.7),
                wordOf(U"x", {238.2, 144.3, 243.5, 154.0})});
    const PdfLine y = lineOf({wordOf(U"y", {238.2, 157.9, 243.5, 167.6})});
    const PdfLine z = lineOf({wordOf(U"z", {238.2, 171.4, 243.5, 181.1})});
    const PdfLine shutSecond = lineOf({hanging(U']', {244.1, 143.1, 251.3, 150.1}, 12.7)});
    const PdfLine equals = lineOf({wordOf(U"=b", {254.4, 157.9, 270.6, 167.6})});
    using Read = std::vector<std::pair<std::string, bool>>;
    for (const auto& [lines, expected] : {
             std::pair{std::vector{lead, opening, first, second, closing, rest, text}, Read{{"R =", false},
                                                                                            {"( 0", true},
                                                                                            {"-1", true},
                                                                                            {"1", true},
                                                                                            {"0", true},
                                                                                            {")", true},
                                                                                            {"=b", true},
                                                                                            {"whose", false}}},
             {std::vector{text, opening, first, back, second},
              Read{{"whose", false}, {"( 0", false}, {"-1", true}, {"x", false}, {"1 0", false}}},
             {std::vector{lead, opening, first, under, second},
              Read{{"R =", false}, {"( 0", true}, {"-1", true}, {"n", false}, {"1 0", false}}},
             {std::vector{lead, opening, turned, first},
              Read{{"R =", false}, {"( 0", true}, {"a b", false}, {"-1", false}}},
             {std::vector{lead, opening, stacked, first},
              Read{{"R =", false}, {"( 0", true}, {"a", true}, {"b", true}, {"-1", true}}},
             {std::vector{lead, opening, first, second, closing, under},
              Read{{"R =", false}, {"( 0", true}, {"-1", true}, {"1", true}, {"0", true}, {")", true}, {"n", false}}},
             {std::vector{top, middle, last, shut, text},
              Read{{"[ 1", false}, {"4", true}, {"7", true}, {"]", true}, {"whose", false}}},
             {std::vector{top, middle, last, between, y, z, shutSecond, equals, text}, Read{{"[ 1", false},
                                                                                            {"4", true},
                                                                                            {"7", true},
                                                                                            {"] [ x", true},
                                                                                            {"y", true},
                                                                                            {"z", true},
                                                                                            {"]", true},
                                                                                            {"=b", true},
                                                                                            {"whose", false}}},
         })
        EXPECT_EQ(read(lines), expected);
}

/// LuaLaTeX and XeLaTeX build a tall bracket of Unicode's pieces, each a glyph, the middles and the bottom a line
/// that runs down the page under the top: the top reads as the bracket, the rest as nothing, its line goes on from the
/// words level with it before it, and a column of cells that runs down the page within the brackets reads a cell at a
/// time, from the top.
TEST(PdfDelimitedRows, ReadAColumnOfPiecesAsItsBracket) {
    const PdfLine lead = lineOf({wordOf(U"v", {166.4, 156.9, 174.9, 167.8})});
    const PdfLine top = lineOf({pieceOf(U'\u23A1', {177.9, 152.2, 185.2, 163.2}, -7.6, 2.1)});
    const PdfLine pieces = lineOf({pieceOf(U'\u23A2', {177.9, 159.6, 185.2, 170.6}, -2.1, 2.1, 1),
                                   pieceOf(U'\u23A3', {177.9, 172.5, 185.2, 183.4}, -7.6, 2.1, 1)});
    const PdfLine cells =
        lineOf({wordOf(U"x", {185.2, 143.4, 190.6, 154.3}, 1), wordOf(U"y", {185.2, 156.9, 190.6, 167.8}, 1),
                wordOf(U"z", {185.2, 170.4, 190.6, 181.4}, 1)});
    const PdfLine closing = lineOf({pieceOf(U'\u23A4', {190.6, 152.2, 197.8, 163.2}, -7.6, 2.1, 1),
                                    pieceOf(U'\u23A5', {190.6, 159.6, 197.8, 170.6}, -2.1, 2.1, 1),
                                    pieceOf(U'\u23A6', {190.6, 172.5, 197.8, 183.4}, -7.6, 2.1, 1)});
    EXPECT_EQ(read({lead, top, pieces, cells, closing}),
              (std::vector<std::pair<std::string, bool>>{
                  {"v", false}, {"[", true}, {"x", true}, {"y", true}, {"z", true}, {"]", true}}));
    // Words level with the middle of the column, below its top, which only the pieces drawn after it reach.
    const PdfLine low = lineOf({wordOf(U"v", {166.4, 168.0, 174.9, 178.9})});
    EXPECT_EQ(read({low, top, pieces, cells, closing}),
              (std::vector<std::pair<std::string, bool>>{
                  {"v", false}, {"[", true}, {"x", true}, {"y", true}, {"z", true}, {"]", true}}));
    // A piece that stands apart from any column begun above it is left as it is; a line of pieces alone, which reads
    // as nothing, is no line that a bracket on the next goes on from: the one before it is.
    EXPECT_EQ(read({lead, pieces}), (std::vector<std::pair<std::string, bool>>{{"v", false}, {"? ?", false}}));
    const PdfLine shut = lineOf({pieceOf(U'\u23A4', {190.6, 152.2, 197.8, 163.2}, -7.6, 2.1)});
    const PdfLine shutPieces = lineOf({pieceOf(U'\u23A5', {190.6, 159.6, 197.8, 170.6}, -2.1, 2.1, 1),
                                       pieceOf(U'\u23A6', {190.6, 172.5, 197.8, 183.4}, -7.6, 2.1, 1)});
    const PdfLine bracket = lineOf({pieceOf(U'(', {199.0, 160.0, 205.0, 170.0}, -5.5, -12.0)});
    EXPECT_EQ(read({shut, shutPieces, bracket}),
              (std::vector<std::pair<std::string, bool>>{{"]", false}, {"(", true}}));
    // A brace whose text map gives its bars as the brace itself, on the line of its pieces, as XeLaTeX's `cases`
    // draws it before its rows: the rows under it stand within it.
    const PdfLine brace = lineOf({pieceOf(U'\u23A7', {191.4, 83.7, 201.2, 94.6}, 0.6, 2.1)});
    const PdfLine bar = lineOf({pieceOf(U'{', {191.4, 90.5, 201.2, 101.5}, 0.6, 2.1)});
    const PdfLine braced = lineOf({pieceOf(U'\u23A8', {191.4, 105.6, 201.2, 116.5}, -7.6, 2.1, 1),
                                   pieceOf(U'{', {191.4, 112.5, 201.2, 123.4}, 0.6, 2.1, 1),
                                   pieceOf(U'\u23A9', {191.4, 119.4, 201.2, 130.3}, 0.6, 2.1, 1)});
    const PdfLine one = lineOf({wordOf(U"1", {201.2, 84.4, 206.7, 95.4}), wordOf(U"if", {226.1, 84.4, 232.5, 95.4})});
    const PdfLine two = lineOf({wordOf(U"-1", {201.2, 117.0, 215.2, 127.9})});
    const PdfLine sign =
        lineOf({wordOf(U"sgn", {153.0, 100.2, 168.8, 111.1}), wordOf(U"=", {179.9, 100.2, 188.4, 111.1})});
    EXPECT_EQ(read({sign, brace, bar, braced, one, two}),
              (std::vector<std::pair<std::string, bool>>{
                  {"sgn =", false}, {"{", true}, {"1", true}, {"if", true}, {"-1", true}}));
}

/// pdfTeX gives a tall brace's top the brace's text and its other pieces none: TeX stacks them under the top, each as
/// wide, each beginning where the ink above it ends, and their ink tells how far the brace reaches. Its rows stand
/// within it, and the words level with them before it; the line under its ink stands outside. A brace with no such
/// column under it, with pieces that stand apart from it, beside it, further down or above it, or drawn in a font of
/// text, is none.
TEST(PdfDelimitedRows, ReadAColumnOfPiecesWithoutTextAsItsBrace) {
    const PdfLine sign =
        lineOf({wordOf(U"sgn", {153.1, 101.3, 168.9, 111.0}), wordOf(U"=", {180.0, 101.3, 188.4, 111.0})});
    // The top hangs from its box, its ink reaching past it by less than half the font size.
    PdfLine opening = lineOf({wordOf(U"{", {191.5, 82.8, 201.2, 89.8}), wordOf(U"1", {201.2, 85.5, 206.6, 95.2})});
    opening.words.front().characters.front().setInk(0.45, -3.4);
    const PdfLine cell = lineOf({wordOf(U"if", {226.0, 85.5, 232.4, 95.2})});
    const PdfLine second =
        lineOf({wordOf(U"0", {201.2, 101.8, 206.6, 111.5}), wordOf(U"if", {226.0, 101.8, 232.4, 111.5})});
    const PdfLine third = lineOf({wordOf(U"-1", {201.2, 117.4, 215.1, 127.7})});
    const PdfLine under = lineOf({wordOf(U"which", {56.7, 142.5, 84.3, 152.2})});
    const std::vector<PdfLine> lines{sign, opening, cell, second, third, under};
    // A bar, the middle, a bar and the bottom, from where the ink of the top ends to under the last row.
    const auto column = [](double left, double right, double top) {
        std::vector<PdfRect> pieces;
        for (const double height : {3.3, 19.6, 3.3, 9.8}) {
            pieces.push_back({left, top, right, top + height});
            top += height;
        }
        return pieces;
    };
    using Read = std::vector<std::pair<std::string, bool>>;
    const Read within{{"sgn =", false}, {"{ 1", true}, {"if", true},    {"0", true},
                      {"if", true},     {"-1", true},  {"which", false}};
    const Read apart{{"sgn =", false}, {"{ 1", false}, {"if", false}, {"0 if", false}, {"-1", false}, {"which", false}};
    EXPECT_EQ(read(lines, column(191.5, 201.2, 93.2)), within);
    // Drawn in another order than from the top, among glyphs without text elsewhere on the page.
    std::vector<PdfRect> shuffled = column(191.5, 201.2, 93.2);
    std::ranges::reverse(shuffled);
    shuffled.push_back({60.0, 90.0, 70.0, 95.0});
    shuffled.push_back({191.5, 300.0, 201.2, 310.0});
    EXPECT_EQ(read(lines, shuffled), within);
    for (const auto& pieces : {std::vector<PdfRect>{}, column(180.0, 189.7, 93.2), column(191.5, 210.0, 93.2),
                               column(191.5, 201.2, 97.0), column(191.5, 201.2, 40.0)})
        EXPECT_EQ(read(lines, pieces), apart);
    std::vector<PdfLine> inText = lines;
    inText[1].words.front().characters.front().mathematical = false;
    EXPECT_EQ(read(inText, column(191.5, 201.2, 93.2)), apart);
}

/// XeLaTeX and LuaLaTeX draw the pieces of a tall brace that opens a display, `\left\{` or `cases` before the rows
/// of a system, as one line that runs down the page, its top with them: the column reads as the brace, which stands
/// upright on its formula's line as pdfTeX's does, with the rows beside it, and is no line of glyphs turned to run down
/// the page. A line that runs down the page with more than the pieces in it keeps its direction.
TEST(PdfDelimitedRows, StandAColumnOfPiecesUprightOnItsFormulasLine) {
    const auto column = [](bool withLetter) {
        PdfLine line = lineOf({pieceOf(U'\u23A7', {176.6, 309.9, 186.5, 320.8}, 0.6, 2.1, 1),
                               pieceOf(U'{', {176.6, 315.0, 186.5, 325.9}, 0.6, 2.1, 1),
                               pieceOf(U'\u23A8', {176.6, 328.2, 186.5, 339.2}, -7.6, 2.1, 1),
                               pieceOf(U'{', {176.6, 333.3, 186.5, 344.2}, 0.6, 2.1, 1),
                               pieceOf(U'\u23A9', {176.6, 338.4, 186.5, 349.3}, 0.6, 2.1, 1)});
        if (withLetter)
            line.words.push_back(wordOf(U"a", {176.6, 350.0, 186.5, 360.0}, 1));
        line.upright = true;
        return line;
    };
    const PdfLine lead =
        lineOf({wordOf(U"The", {73.6, 296.5, 92.4, 307.4}), wordOf(U"system", {96.0, 296.5, 128.6, 307.4})});
    const PdfLine first = lineOf({wordOf(U"x+y=1", {191.5, 309.2, 236.7, 320.1})});
    const PdfLine second = lineOf({wordOf(U"x-y=0", {191.5, 322.8, 236.7, 333.7})});
    for (const bool withLetter : {false, true}) {
        std::vector<PdfLine> lines{lead, column(withLetter), first, second};
        keepDelimitedRowsInTheirLine(lines);
        ASSERT_EQ(lines.size(), 4U);
        EXPECT_EQ(lines[1].words.front().characters.front().code, U'{');
        EXPECT_EQ(lines[1].words.front().rotation, withLetter ? 1 : 0);
        EXPECT_EQ(lines[1].upright, withLetter);
        EXPECT_TRUE(lines[2].withinDelimiters);
        EXPECT_TRUE(lines[3].withinDelimiters);
    }
}

} // namespace
} // namespace ust
