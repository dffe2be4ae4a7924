#include "engine/support/pdf_reading.h"

namespace ust {
namespace {

using test::Pdf;

using PdfRedrawn = test::PdfReading;

/// The same text drawn twice on itself at a page 792 high, in 10-point Courier, the copy in its own size if one is
/// given.
std::string twice(const std::string& text, double offset, double size = 10, double down = 0, double copySize = 0) {
    const auto at = [&](double x, double y, double points) {
        return "BT/F " + std::to_string(points) + " Tf " + std::to_string(x) + ' ' + std::to_string(y) + " Td (" +
               text + ") Tj ET ";
    };
    return at(72, 592, size) + at(72 + offset, 592 - down, copySize > 0 ? copySize : size);
}

/// A glyph that repeats the one just drawn at nearly its place is read once, in every script; the same letters
/// drawn a little further away, as they are written, are read each time.
TEST_F(PdfRedrawn, ReadsAGlyphDrawnAgainOnItselfOnce) {
    const std::string longLine =
        "The boat left the harbour before dawn and the river carried it past the sleeping town";
    const std::pair<Pdf::Page, std::string> cases[] = {
        {{.drawing = twice("Bold words here", 0.4)}, "Bold words here"},
        {{.drawing = twice(longLine, 0.4)}, longLine},
        {{.drawing = twice("Overprinted", 0)}, "Overprinted"},
        {{.drawing = twice("Shadow", 0.8, 18, 0.8)}, "Shadow"},
        // Each glyph drawn twice before the next.
        {{.drawing = "BT/F 10 Tf 72 592 Td [(B)560(B)40(o)560(o)40(l)560(l)40(d)560(d)] TJ ET"}, "Bold"},
        {{.lines = {{200, 100, "שלום ולש", true}, {200.4, 100, "שלום ולש", true}}}, "שלום ולש"},
        // A copy a little larger or smaller, also where the two sizes lie on either side of a power of two.
        {{.drawing = twice("Go", 0, 11, 0, 12)}, "Go"},
        {{.drawing = twice("Go", 0.3, 12, 0, 11)}, "Go"},
        {{.drawing = twice("Go", 0, 15.5, 0, 16.5)}, "Go"},
        {{.drawing = twice("Go", 0, 7.8, 0.2, 8.2)}, "Go"},
        // Kept: letters that repeat beside each other, a line that repeats the one above, a copy half a letter on.
        {{.lines = {{72, 100, "aaa bbb"}}}, "aaa bbb"},
        {{.lines = {{72, 100, "again"}, {72, 112, "again"}}}, "again again"},
        {{.drawing = twice("ab", 3)}, "aabb"},
        {{.drawing = twice("Go", 0, 10, 0, 12)}, "GG o o"},
    };
    for (const auto& [page, text] : cases)
        EXPECT_EQ(read(page), text) << text;
}

/// A shadow or a stroke may be drawn over a whole block after it, however long the block: each glyph is still read
/// once, and each line.
TEST_F(PdfRedrawn, ReadsABlockDrawnAgainOverItselfOnce) {
    std::string block;
    std::string text;
    for (int line = 0; line < 30; ++line) {
        const std::string words = "line " + std::to_string(line) + " of the block that the shadow covers";
        text += (text.empty() ? "" : " ") + words;
        block += "(" + words + ")'";
    }
    const auto drawn = [&](double offset) {
        return "BT/F 10 Tf 12 TL " + std::to_string(72 + offset) + ' ' + std::to_string(720 - offset) + " Td " + block +
               " ET ";
    };
    EXPECT_EQ(read({.drawing = drawn(0.4) + drawn(0)}), text);
}

} // namespace
} // namespace ust
