/// Where the words of a line of a PDF page end: where the file draws a space, or where a gap is wide for its line.
/// Justification may stretch the gaps within a word, as Arabic kashida and letter spacing do, and a line whose letters
/// are spaced out has gaps between them wider than those between the words of other lines. Used on the thread that
/// reads the file.
#pragma once

#include "office/pdf_lines.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace ust {

/// The narrowest word space of a font, as a part of its size: a third of it, shrunk by a third, as a typesetter
/// shrinks the spaces of a tight line. Poppler knows no width of a space that a subset of a font leaves out.
constexpr double narrowestWordSpace = 0.2;

/// As a part of the size of the letter before it, how large an index or an exponent is set at most: TeX sets them at
/// seven tenths of its size, or three quarters in small print, a browser at seven tenths.
constexpr double scriptSize = 0.8;

/// Whether the character is a mark, of Unicode's classes of those that ride on their letter.
inline bool isMark(char32_t code) {
    return (U_GET_GC_MASK(static_cast<UChar32>(code)) & U_GC_M_MASK) != 0;
}

/// Whether a glyph of `size` whose box's foot stands at `foot` is an index's or an exponent's raised after a letter of
/// `letterSize` whose box's foot stands at `letterFoot`: in a script's size and raised above that foot. Feet are
/// measured down the line's frame.
bool raisedAsScript(double letterSize, double letterFoot, double size, double foot);
/// Whether the character is a prime, two, three or four of them, which a formula raises after its letter.
constexpr bool isPrime(char32_t character) {
    return (character >= U'\u2032' && character <= U'\u2034') || character == U'\u2057';
}
/// Whether the character begins a factor of a product, as a letter or the sign of a partial derivative does: one set
/// right after an exponent, x^{n−k}y^k, is a word of its own. A prime is a letter's mark, not its exponent, and what
/// follows it goes on, A′B′.
inline bool beginsFactorAfterScript(char32_t scriptEnd, char32_t next) {
    return !isPrime(scriptEnd) && (u_isalpha(static_cast<UChar32>(next)) || next == U'\u2202');
}
/// As a part of the size of the letter before it, how far past it a script raised after it begins at most, that
/// begins with `first`. TeX sets an exponent after a slanted letter past the letter's slant, as after an italic "T",
/// by as much as a narrow word space; a prime, which no word begins with, past that of "V" or "Y", as wide as a word
/// space shrunk.
double widestGapBeforeScript(char32_t first);

/// Where a box starts and ends along a line turned by `rotation` quarter turns: 0 for one that a damaged file gives no
/// place. Each pass over a line's characters asks it of every one.
inline double startOf(const platform::PdfRect& box, int rotation) {
    const double start = box.startAlong(rotation);
    return std::isfinite(start) ? start : 0;
}
inline double endOf(const platform::PdfRect& box, int rotation) {
    const double end = box.endAlong(rotation);
    return std::isfinite(end) ? end : 0;
}

/// What the reader takes as one character, where it stands along its line.
struct PlacedUnit {
    double start;
    double end;
    /// In the line, of its first character.
    std::size_t word;
    /// On a line whose characters are each a unit of their own.
    const platform::PdfCharacter* character = nullptr;
    /// Its letter, without the vowel signs and marks that it carries.
    char32_t letter = 0;
    /// Its characters, where it holds more than one.
    const std::vector<platform::PdfCharacter>* characters = nullptr;
};

/// What the finding of the ends of a line's words holds, kept for the next line so that a line takes no memory of
/// its own.
struct WordGaps {
    /// The units of the line, in the order in which they stand.
    std::vector<PlacedUnit> placed;
    /// The gaps between the letters within units.
    std::vector<double> letterGaps;
    /// After each unit but the last, whether a space follows it: a byte each, as each pass over a line's characters
    /// asks it of every one.
    std::vector<std::uint8_t> ends;
    /// Whether the line opens the breaks between the words of a script that parts only its phrases with spaces, each
    /// alike, beside its spaces.
    bool breaksOpened = false;

    std::vector<double> gaps;
    std::vector<double> gapsInWords;
    std::vector<double> betweenLetters;
    std::vector<double> sizes;
    std::vector<double> wide;
    std::vector<double> work;
    std::vector<std::size_t> firstUnits;
    std::vector<std::size_t> lastUnits;
    /// How far the ink of the units up to each reaches along the line.
    std::vector<double> inkEnds;
    /// The line's text, unit after unit, where each begins in it, and whether a line may end there.
    std::string text;
    std::vector<std::int32_t> unitStarts;
    std::vector<std::int32_t> places;
    std::vector<std::uint8_t> mayBreak;
};

/// The room of the calling thread.
WordGaps& wordGaps();

/// Sets `room.ends` from the units placed along the line. Only Poppler's words are parted. The gaps between units are
/// added to `room.letterGaps`.
void findWordEnds(WordGaps& room, const PdfLine& line);

} // namespace ust
