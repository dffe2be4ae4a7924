#include "foundation/utf8.h"
#include "office/pdf_overlay_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfWord;

/// A glyph drawn on a line of 10 pt from `left` with the advance `width`.
struct Glyph {
    char32_t code;
    double left;
    double width;
    bool mathematical = false;
};

/// Words of the glyphs given, each list a word, in the order of drawing.
std::vector<PdfWord> wordsOf(const std::vector<std::vector<Glyph>>& glyphs) {
    std::vector<PdfWord> words;
    for (const std::vector<Glyph>& word : glyphs) {
        PdfWord& drawn = words.emplace_back(PdfWord{.fontSize = 10});
        for (const Glyph& glyph : word)
            drawn.characters.push_back({.code = glyph.code,
                                        .box = {glyph.left, 100, glyph.left + glyph.width, 110},
                                        .mathematical = glyph.mathematical});
    }
    return words;
}

/// The words' text, a space between each two.
std::string textOf(const std::vector<PdfWord>& words) {
    std::string text;
    for (const PdfWord& word : words) {
        text += text.empty() ? "" : " ";
        for (const PdfCharacter& character : word.characters)
            appendUtf8(text, character.code);
    }
    return text;
}

/// A mark drawn through the glyph after it, where that glyph begins, is that glyph's: TeX's negation before its
/// relation, whether in the relation's word or one of its own, becomes the negated relation, and stays after a
/// relation that has none. A mark that ends the glyph before it, a mark of another kind, and one with an advance of its
/// own keep their place, as does a solidus that stands between two letters.
TEST(PdfOverlayMarks, PutAMarkDrawnThroughTheGlyphAfterItAfterThatGlyph) {
    constexpr char32_t slash = U'\u0338';
    const std::pair<std::vector<std::vector<Glyph>>, std::string> cases[] = {
        // pdfTeX: a thick space, its slash in the font of symbols and "=" in that of letters, both where it stands.
        {{{{'A', 0, 7}}, {{slash, 10, 0, true}, {'=', 10, 8}}, {{'B', 21, 7}}}, "A \u2260 B"},
        {{{{'x', 0, 6}}, {{slash, 9, 0, true}}, {{U'\u2208', 9, 7, true}}}, "x  \u2209"},
        {{{{'S', 0, 6}, {slash, 9, 0, true}, {U'\u2282', 9, 8, true}}}, "S\u2284"},
        // In a script TeX sets no space around a relation: the font of mathematics tells the mark's glyph.
        {{{{'x', 0, 6}, {slash, 6, 0, true}, {'=', 6, 8}, {'y', 14, 5}}}, "x\u2260y"},
        // LuaLaTeX centres the slash within the relation; one that stands past the glyph after it is not its.
        {{{{'a', 0, 6}}, {{slash, 13, 0, true}}, {{U'\u2AAF', 9, 8, true}, {'b', 17, 5}}}, "a  \u2AAF\u0338b"},
        {{{{'a', 0, 6}}, {{slash, 20, 0, true}}, {{'=', 9, 8}}}, "a \u0338 ="},
        // No glyph holds the relation struck through: the mark follows it.
        {{{{'a', 0, 6}}, {{slash, 9, 0, true}, {U'\u2AAF', 9, 8, true}}}, "a \u2AAF\u0338"},
        // A font of text draws a mark with no advance after the glyph it strikes, which ends where the mark stands.
        {{{{'=', 0, 8}, {slash, 8, 0}, {'b', 8, 5}}}, "=\u0338b"},
        // Marks of other kinds, and a mark that takes room.
        {{{{'a', 0, 6}}, {{U'\u0301', 9, 0, true}, {'e', 9, 5}}}, "a \u0301e"},
        {{{{'a', 0, 6}}, {{slash, 9, 3, true}, {'=', 9, 8}}}, "a \u0338="},
        // TeX lays a solidus over a relation that has no negated glyph in its fonts, centred within its box.
        {{{{'y', 0, 5}}, {{'/', 11, 3, true}}, {{U'\u2208', 9, 7, true}}}, "y  \u2209"},
        {{{{'y', 0, 5}}, {{'/', 11, 3, true}}, {{'=', 9, 7, true}}}, "y  \u2260"},
        // A solidus between letters, or over a letter, is one.
        {{{{'a', 0, 5, true}, {'/', 5, 3, true}, {'b', 8, 5, true}}}, "a/b"},
        {{{{'/', 11, 3, true}, {'b', 9, 7, true}}}, "/b"},
        {{{{'/', 11, 3}, {U'\u2208', 9, 7, true}}}, "/\u2208"},
    };
    for (const auto& [glyphs, expected] : cases) {
        std::vector<PdfWord> words = wordsOf(glyphs);
        putOverlayMarksAfterTheirGlyphs(words);
        EXPECT_EQ(textOf(words), expected);
    }
}

/// The negated relation stands where both glyphs did: its box and ink reach as far as the taller slash's, as the
/// lines and paragraphs of its page were measured with the slash, and it is a sign of the font of mathematics.
TEST(PdfOverlayMarks, GiveTheNegatedRelationTheBoxAndInkOfBoth) {
    std::vector<PdfWord> words = wordsOf({{{'A', 0, 7}}, {{U'\u0338', 10, 0, true}, {'=', 10, 8}}});
    PdfCharacter& slash = words[1].characters[0];
    slash.box.top = 96;
    slash.box.bottom = 113;
    slash.setInk(1, 2);
    words[1].characters[1].setInk(3, 4);
    putOverlayMarksAfterTheirGlyphs(words);
    ASSERT_EQ(words[1].characters.size(), 1u);
    const PdfCharacter& sign = words[1].characters[0];
    EXPECT_EQ(sign.code, U'\u2260');
    EXPECT_EQ(sign.box, (platform::PdfRect{10, 96, 18, 113}));
    EXPECT_DOUBLE_EQ(sign.inkBelowTopPoints(), 1);
    EXPECT_DOUBLE_EQ(sign.inkAboveBottomPoints(), 2);
    EXPECT_TRUE(sign.mathematical);
}

/// TeX draws a map's arrow as the bar of its tail, with no advance, and the arrow begun where it stands: "↦" takes in
/// the arrow, and the bar and the arrow of a long one, "⟼"; drawn mirrored, the bar at the arrow's end, "↤". A bar
/// that stands apart from the arrow, one of a font of text, and a real 7 before an arrow keep their place.
TEST(PdfOverlayMarks, JoinTheBarOfAMapsTailWithItsArrow) {
    constexpr char32_t bar = U'\u21A6';
    constexpr char32_t arrow = U'\u2192';
    constexpr char32_t minus = U'\u2212';
    const std::pair<std::vector<std::vector<Glyph>>, std::string> cases[] = {
        {{{{'x', 0, 6}}, {{bar, 9, 0, true}, {arrow, 9, 10, true}}, {{'y', 22, 5}}}, "x \u21A6 y"},
        {{{{'x', 0, 6}}, {{bar, 9, 0, true}}, {{arrow, 9, 10, true}}}, "x \u21A6 "},
        {{{{'x', 0, 6}}, {{bar, 9, 0, true}, {minus, 9, 8, true}, {arrow, 15, 10, true}}}, "x \u27FC"},
        {{{{'x', 0, 6}}, {{bar, 19, 0, true}, {arrow, 9, 10, true}}}, "x \u21A4"},
        {{{{'x', 0, 6}}, {{bar, 9, 0, true}, {arrow, 12, 10, true}}}, "x \u21A6\u2192"},
        {{{{'x', 0, 6}}, {{bar, 9, 0}, {arrow, 9, 10, true}}}, "x \u21A6\u2192"},
        {{{{'x', 0, 6}}, {{bar, 9, 0, true}, {minus, 9, 8, true}}}, "x \u21A6\u2212"},
        {{{{'7', 0, 5}, {arrow, 5, 10, true}}}, "7\u2192"},
    };
    for (const auto& [glyphs, expected] : cases) {
        std::vector<PdfWord> words = wordsOf(glyphs);
        putOverlayMarksAfterTheirGlyphs(words);
        EXPECT_EQ(textOf(words), expected);
    }
}

} // namespace
} // namespace ust
