#include "engine/support/pdf_reading.h"

#include <cmath>
#include <numbers>

namespace ust {
namespace {

using test::Pdf;

using PdfLines = test::PdfReading;

/// The first four numbers of a text matrix that turns its text by that many degrees.
std::string turnedBy(double degrees) {
    const double turn = degrees * std::numbers::pi / 180;
    return std::to_string(std::cos(turn)) + ' ' + std::to_string(std::sin(turn)) + ' ' +
           std::to_string(-std::sin(turn)) + ' ' + std::to_string(std::cos(turn));
}

/// Lines that lie closer than their height, so that their boxes overlap, stay two lines each read whole.
TEST_F(PdfLines, KeepsOverlappingLinesApart) {
    for (const double apart : {3.0, 4.0, 5.0, 6.0, 7.0, 8.0}) {
        const std::string drawing = "BT/F 10 Tf 72 592 Td (first line words) Tj ET BT/F 10 Tf 75 " +
                                    std::to_string(592 - apart) + " Td (other line text) Tj ET";
        EXPECT_EQ(read({.drawing = drawing}), "first line words other line text") << apart;
    }
}

/// Poppler takes each glyph of a line at an angle for a word of its own.
TEST_F(PdfLines, ReadsALineAtAnAngleAsWholeWords) {
    for (const double degrees : {45.0, -45.0, 135.0, -135.0, 30.0, 60.0, 15.0, 8.0, 170.0}) {
        const std::string matrix = turnedBy(degrees);
        EXPECT_EQ(read({.drawing = "BT/F 10 Tf " + matrix + " 300 400 Tm (some words at an angle) Tj ET"}),
                  "some words at an angle")
            << degrees;
    }
}

/// A line set at an angle on purpose, steeper than a page is scanned askew, is read along its angle, and the level
/// lines beside it as they stand, though its glyphs outnumber their words.
TEST_F(PdfLines, ReadsLevelLinesBesideALineAtAnAngle) {
    for (const double degrees : {8.0, -12.0}) {
        const std::string matrix = turnedBy(degrees);
        EXPECT_EQ(read({.drawing = "BT/F 10 Tf 72 700 Td (Notice of the meeting) Tj 0 -12 Td (to be held in the hall) "
                                   "Tj ET BT/F 10 Tf " +
                                   matrix + " 200 500 Tm (APPROVED BY THE BOARD OF THE CLUB) Tj ET"}),
                  "Notice of the meeting to be held in the hall APPROVED BY THE BOARD OF THE CLUB")
            << degrees;
    }
}

/// A line of Arabic at an angle ends where a level word stands within the stretch of its glyphs, which shares their
/// band but goes on in no direction of theirs.
TEST_F(PdfLines, ReadsALevelWordAfterALineOfArabicAtAnAngleApart) {
    const std::string matrix = turnedBy(30);
    // Each word as it is shown, from the left.
    const std::string drawing =
        "BT/F 10 Tf " + matrix + " 300 400 Tm (" + test::encoded("\u064A\u0628\u064A\u0628\u064A\u0628\u0637") +
        ") Tj ET BT/F 10 Tf 330 412 Td (" + test::encoded("\u064A\u0628\u064A\u0628\u062D") + ") Tj ET";
    EXPECT_EQ(read({.drawing = drawing}), "\u0637\u0628\u064A\u0628\u064A\u0628\u064A \u062D\u0628\u064A\u0628\u064A");
}

/// A glyph of Arabic script that steps up from the first glyphs of a line, drawn from the left as an office suite draws
/// Nastaliq, goes on with their line where it stands less than a font size above their feet, close beside them, though
/// its box shares little of theirs; one a font size above, one below them or one further along is of another line.
TEST_F(PdfLines, ReadsAGlyphThatStepsUpFromALinesFirstGlyphsOnTheirLine) {
    const auto glyph = [](double x, double y, const char* letter) {
        return "BT/F 10 Tf " + std::to_string(x) + ' ' + std::to_string(y) + " Td (" + test::encoded(letter) +
               ") Tj ET ";
    };
    const std::tuple<double, double, bool> cases[] = {
        {312, 5.5, true}, {312, 8, true}, {312, 10.5, false}, {312, -5.5, false}, {324, 5.5, false}};
    for (const auto& [x, rise, oneLine] : cases) {
        const std::string drawing = glyph(300, 400, "\u0628") + glyph(306, 400.5, "\u064A") +
                                    glyph(x, 400 + rise, "\u062D") + glyph(x + 6, 400 + rise, "\u0637");
        // Read from the right as one line, the two words parted where they stand apart.
        const std::string text = read({.drawing = drawing});
        EXPECT_EQ(text == "\u0637\u062D\u064A\u0628" || text == "\u0637\u062D \u064A\u0628", oneLine)
            << x << ' ' << rise << ": " << text;
    }
}

} // namespace
} // namespace ust
