#include "office/pdf_fractions.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

using platform::PdfRect;

/// A line of one word, a glyph in each rectangle, in points from the page's top left.
PdfLine lineOf(double fontSize, std::initializer_list<PdfRect> glyphs, char32_t code = U'x') {
    PdfLine line;
    PdfLineWord& word = line.words.emplace_back();
    word.fontSize = fontSize;
    for (const PdfRect& glyph : glyphs)
        word.characters.push_back({.code = code, .box = glyph});
    return line;
}

/// Which of the lines go on from the one before them.
std::vector<bool> goingOn(std::vector<PdfLine> lines) {
    keepFractionsInTheirLines(lines);
    std::vector<bool> on;
    for (const PdfLine& line : lines)
        on.push_back(line.goesOnFromLineBefore);
    return on;
}

/// A fraction in a line of text, its numerator centred over its denominator in smaller print, goes on from the word
/// before it and the words after it go on from it, as pdfTeX sets them in a book of lecture notes: at a line's
/// start with no word before it, and at its end with none after it. A letter's upper and lower scripts, which begin
/// alike and touch it, are no fraction. A fraction of a display, set in the size of its line, goes on from a sign of
/// mathematics before it, as "=", and the words after it from it where they stand level with its bar, as TeX sets a
/// step of a chain of equations; two lines in the size of the words beside them, level with neither, are no fraction.
TEST(PdfFractions, KeepAFractionOfALineOfTextInItsLine) {
    const PdfLine text = lineOf(10.9, {{137.3, 668.0, 199.7, 686.9}});
    const PdfLine numerator = lineOf(8.0, {{229.5, 666.0, 233.7, 673.1}});
    const PdfLine denominator = lineOf(8.0, {{204.0, 674.5, 259.0, 682.5}});
    const PdfLine rest = lineOf(10.9, {{263.8, 668.3, 280.7, 679.2}});
    const PdfLine letter = lineOf(10.9, {{311.7, 493.3, 319.9, 504.2}});
    const PdfLine upper = lineOf(8.0, {{320.5, 491.0, 331.3, 498.5}});
    const PdfLine lower = lineOf(8.0, {{319.9, 498.9, 323.0, 506.0}});
    const PdfLine after = lineOf(10.9, {{334.8, 493.3, 343.3, 504.2}});
    // A letter's scripts that begin a little clear of it, one narrower than the other, and scripts as wide as each
    // other that touch it.
    const PdfLine apart = lineOf(8.0, {{321.5, 491.0, 332.3, 498.5}});
    const PdfLine apartUnder = lineOf(8.0, {{321.5, 498.9, 324.6, 506.0}});
    const PdfLine touching = lineOf(8.0, {{320.0, 491.0, 324.0, 498.5}});
    const PdfLine touchingUnder = lineOf(8.0, {{320.0, 498.9, 324.0, 506.0}});
    const PdfLine displayedOver = lineOf(10.9, {{229.5, 662.0, 233.7, 673.1}});
    const PdfLine displayedUnder = lineOf(10.9, {{204.0, 675.5, 259.0, 686.5}});
    const PdfLine relation = lineOf(10.9, {{185.0, 668.0, 199.7, 686.9}}, U'=');
    const PdfLine besideOver = lineOf(10.9, {{263.8, 664.5, 280.7, 675.5}});
    for (const auto& [lines, on] : {
             std::pair{std::vector{text, numerator, denominator, rest}, std::vector{false, true, true, true}},
             {std::vector{numerator, denominator, rest}, std::vector{false, true, true}},
             {std::vector{text, numerator, denominator}, std::vector{false, true, true}},
             {std::vector{letter, upper, lower, after}, std::vector{false, false, false, false}},
             {std::vector{letter, apart, apartUnder, after}, std::vector{false, false, false, false}},
             {std::vector{letter, touching, touchingUnder, after}, std::vector{false, false, false, false}},
             {std::vector{text, displayedOver, displayedUnder, rest}, std::vector{false, false, true, true}},
             {std::vector{relation, displayedOver, displayedUnder, besideOver}, std::vector{false, true, true, false}},
             {std::vector{text, displayedOver, displayedUnder, besideOver}, std::vector{false, false, false, false}},
         })
        EXPECT_EQ(goingOn(lines), on) << testing::PrintToString(on);
}

/// A display sets a fraction of fractions in its own size, the terms of its numerator and denominator in smaller
/// print, each a line of its own to the page, as TeX sets the cross ratio of four points: each goes on from the line
/// before it where the words beside the whole stand level with its bar, between the two fractions, so that it reads
/// numerator's terms, then denominator's, in its formula's line; so does a fraction over a line of the display's size.
/// Where the word beside stands level with the bar of the upper fraction, that fraction is one of its own, and the
/// lines under it stay apart; so do they where no word stands close beside them, or the line under a fraction stands
/// off its centre.
TEST(PdfFractions, KeepAFractionOfFractionsInItsLine) {
    const PdfLine relation = lineOf(10.9, {{290.5, 351.9, 302.0, 362.8}}, U'=');
    const PdfLine a = lineOf(8.0, {{307.4, 340.5, 329.7, 348.7}});
    const PdfLine b = lineOf(8.0, {{307.4, 348.7, 329.7, 357.0}});
    const PdfLine c = lineOf(8.0, {{307.4, 357.7, 329.7, 366.0}});
    const PdfLine d = lineOf(8.0, {{307.4, 366.0, 329.7, 374.2}});
    const PdfLine rest = lineOf(10.9, {{335.6, 351.9, 344.1, 362.8}}, U'=');
    const PdfLine besideUpper = lineOf(10.9, {{290.5, 340.0, 302.0, 350.9}});
    const PdfLine far = lineOf(10.9, {{270.0, 351.9, 281.5, 362.8}});
    const PdfLine farRest = lineOf(10.9, {{345.0, 351.9, 353.5, 362.8}});
    // A fraction of a fraction over a line of the display's size, and what follows it level with its bar.
    const PdfLine sign = lineOf(10.9, {{180.7, 211.8, 189.2, 221.5}}, U'=');
    const PdfLine upper = lineOf(8.0, {{198.4, 200.7, 212.3, 207.8}});
    const PdfLine lower = lineOf(8.0, {{198.1, 208.8, 212.6, 215.9}});
    const PdfLine under = lineOf(10.9, {{193.4, 219.3, 217.3, 229.0}});
    const PdfLine after = lineOf(10.9, {{220.3, 211.8, 253.5, 221.5}});
    const PdfLine aside = lineOf(10.9, {{223.4, 219.3, 247.3, 229.0}});
    for (const auto& [lines, on] : {
             std::pair{std::vector{relation, a, b, c, d, rest}, std::vector{false, true, true, true, true, true}},
             {std::vector{a, b, c, d, rest}, std::vector{false, true, true, true, true}},
             {std::vector{sign, upper, lower, under, after}, std::vector{false, true, true, true, true}},
             {std::vector{sign, upper, lower, aside, after}, std::vector{false, false, false, false, false}},
             {std::vector{besideUpper, a, b, c, d}, std::vector{false, true, true, false, false}},
             {std::vector{far, a, b, c, d, farRest}, std::vector{false, false, false, false, false, false}},
         })
        EXPECT_EQ(goingOn(lines), on) << testing::PrintToString(on);
}

} // namespace
} // namespace ust
