#include "office/pdf_lines.h"

#include "office/letter_direction.h"
#include "office/pdf_delimited_rows.h"
#include "office/pdf_fractions.h"
#include "office/pdf_limits.h"
#include "office/pdf_overlay_marks.h"
#include "office/pdf_paragraph_direction.h"
#include "office/pdf_pre_base_signs.h"
#include "office/pdf_scripts.h"
#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;
using platform::PdfWord;

/// Poppler's own measure, as a fraction of the font size: a gap wider than this parts two words.
constexpr double widestGapInWord = 0.1;
/// Two words of one size differ by at most this part of it.
constexpr double sameSizeShare = 0.05;
/// How far apart the baselines of two words of one line of one size are at most, as a part of that size.
constexpr double baselineSlack = 0.15;
/// How much of the height of the thinner of two words of Arabic script that stand on different baselines their boxes
/// share at least, where they stand on one line.
constexpr double sharedBand = 2.0 / 3;
/// How far apart two glyphs drawn one after the other stand at most along their line where they touch, as a part of
/// the font size.
constexpr double touchingGap = 0.05;
/// How far past the end of the word before a glyph without text reaches at least, as a part of the font size, that
/// stands in the gap after it rather than within the word: more than rounding leaves boxes.
constexpr double reachIntoGap = 0.01;
/// How many characters a word that the text map gives in another script amid Arabic letters holds at most.
constexpr std::size_t mostStrayLetters = 2;
/// How far beyond the gap between two words a space drawn between them may reach, as a part of the font size.
constexpr double spaceSlack = 0.25;
/// How far above the middles of a line's boxes its baseline, where its spaces stand, may lie, as a part of the font
/// size: a font whose letters reach further below the baseline than above it, as some of Myanmar's do, sets it there.
constexpr double baselineOverMiddle = 0.1;
/// How far from level or upright the direction of a line at an angle is at least, and how far the direction from one
/// of its glyphs to the next turns from it at most, in radians: glyphs of different widths turn it a little.
constexpr double leastSlant = 0.1;
constexpr double widestTurn = 0.3;
/// How far below the top of a large first letter the first line beside it may begin, in the line's font sizes.
constexpr double dropCapitalReach = 1.5;
/// How much larger than the text beside it a first letter is that stands over several lines.
constexpr double dropCapitalSize = 1.5;
/// How many lines the room kept from page to page holds at most.
constexpr std::size_t mostLinesKept = 1024;
/// How many words a script of a big operator in a line of text is drawn in at most: Poppler parts one at each change
/// of size, as before and after an index of its own.
constexpr std::size_t mostWordsOfScript = 8;

/// A word as the file draws it: one of Poppler's, with those drawn right after it that continue its last letter.
struct DrawnWord {
    PdfWord* word;
    PdfRect extent;
    /// How many of Poppler's words, from `word` on in the order of drawing.
    std::size_t pieces = 1;
    /// Its place in its line in the order of drawing.
    std::size_t drawn = 0;
    /// Whether it is a level word of Arabic script, whose letters may begin with a sign such as a comma drawn at its
    /// left end.
    bool arabic = false;
    /// Of its first piece, as `baselineOf` gives it: asked of each word as the line is found, and again of the next.
    std::optional<double> baseline;
};

/// The room that the words of a page's drawn lines took, given back for those of the next page: as many lines as a
/// page holds, each of as many words as a line holds.
using DrawnWordRooms = RoomPool<DrawnWord, mostLinesKept, 1024>;

/// Where the baseline of a word's first glyph stands across its line, where the reading tells it. A formula's fonts
/// set its signs on the axis of the line, its scripts raised and lowered from it: its pieces are placed by their boxes.
std::optional<double> baselineOf(const PdfWord& word) {
    if (!word.baseline || std::ranges::any_of(word.characters, &PdfCharacter::mathematical))
        return std::nullopt;
    return word.rotation % 2 == 0 ? word.baseline->top : word.baseline->left;
}

/// Poppler parts a word before a vowel sign or a mark that the file draws away from the pen, as Devanagari sets
/// them; it still belongs to the letter drawn before it, wherever it stands. Marks that begin a word of right-to-left
/// letters are those of its first letter, drawn before it by a file that draws its line from the left, as XeLaTeX
/// draws pointed Hebrew: the reading order finds the letter of each.
bool continuesLetter(const DrawnWord& word, const PdfWord& next, const PdfRect& extent) {
    if (!isMark(next.characters.front().code))
        return false;
    const auto letter = std::ranges::find_if(next.characters, [](const PdfCharacter& c) { return !isMark(c.code); });
    if (letter != next.characters.end() && isRightToLeft(letter->code))
        return false;
    // A point of a script written from the right belongs to a letter of that direction: drawn after a letter of the
    // other, as the office suite draws a dagesh of its own before the letter of the line below that it goes with, it
    // is none of that letter's.
    UErrorCode status = U_ZERO_ERROR;
    const std::vector<PdfCharacter>& before = word.word[word.pieces - 1].characters;
    const auto lastLetter =
        std::find_if(before.rbegin(), before.rend(), [](const PdfCharacter& c) { return !isMark(c.code); });
    if (uscript_isRightToLeft(uscript_getScript(static_cast<UChar32>(next.characters.front().code), &status)) &&
        lastLetter != before.rend() && !isRightToLeft(lastLetter->code))
        return false;
    const PdfRect& a = word.extent;
    // A sign drawn before its consonant, which a text map that follows the drawing gives first, begins the word of the
    // letters after it: a space before it may be a gap alone, as typesetters leave those of Burmese and Sinhala.
    if (isPreBase(next.characters.front().code))
        return false;
    const double size = word.word->fontSize;
    return next.rotation == word.word->rotation && extent.left < a.right + size && extent.right > a.left - size &&
           extent.top < a.bottom + size && extent.bottom > a.top - size;
}

struct DrawnLine {
    std::vector<DrawnWord> words;
    /// Upright glyphs set one below the other, as vertical Japanese is: each is a word of its own to Poppler.
    bool downward = false;
    /// Of a line at an angle, the direction from each word to the next, in radians from the right clockwise on the
    /// page. Poppler takes each glyph of such a line for a word.
    std::optional<double> slant;
    /// Of a level line of Arabic script, from the top of its highest word to the bottom of its lowest.
    std::optional<PdfRect> band;
    /// The highest bottom of the words of its band, where the baseline of the highest of them stands.
    double highestFoot = 0;
    /// Of such a line, the baselines that most of its words' glyphs stand on, as far as its words so far tell, each
    /// with its count less those of the others met since: Nastaliq raises the first letters of a word from its line's
    /// baseline, each by its own height, and lowers a few, but sets more of its letters there than on any other.
    std::array<std::pair<double, std::size_t>, 3> feet{};

    /// The baseline that most of its glyphs stand on, where a few do.
    std::optional<double> restingFoot() const {
        const auto most = std::ranges::max_element(feet, {}, &std::pair<double, std::size_t>::second);
        return most->second > 0 ? std::optional(most->first) : std::nullopt;
    }

    void countFoot(double foot, double size) {
        const auto same = std::ranges::find_if(feet, [&](const std::pair<double, std::size_t>& counted) {
            return counted.second > 0 && std::abs(counted.first - foot) <= sameSizeShare * size;
        });
        if (same != feet.end()) {
            ++same->second;
        } else if (const auto free = std::ranges::find(feet, std::size_t{0}, &std::pair<double, std::size_t>::second);
                   free != feet.end()) {
            *free = {foot, 1};
        } else {
            for (std::pair<double, std::size_t>& counted : feet)
                --counted.second;
        }
    }
};

/// From the middle of one box to that of the other, in radians clockwise on the page.
double directionBetween(const PdfRect& a, const PdfRect& b) {
    return std::atan2((b.top + b.bottom) - (a.top + a.bottom), (b.left + b.right) - (a.left + a.right));
}

/// How far apart two directions are, in radians.
double turnBetween(double a, double b) {
    return std::abs(std::remainder(a - b, 2 * std::numbers::pi));
}

/// A word at an angle that follows the one before it along its line: close to it, in a direction that is neither
/// level nor upright, and that of the line, which its first two glyphs set.
bool continuesAtAngle(DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    // A mark stands above or below its letter, and tells no direction, as it tells no baseline.
    const auto glyph = [](const DrawnWord& word) {
        return word.pieces == 1 && !isMark(word.word->characters.front().code) &&
               std::ranges::all_of(word.word->characters.begin() + 1, word.word->characters.end(),
                                   &PdfCharacter::continuesGlyph);
    };
    // Two glyphs tell the direction; Poppler may take a few glyphs further on for one word.
    if (line.downward || (!line.slant && (line.words.size() > 1 || !glyph(previous) || !glyph(next))) ||
        std::abs(previous.word->fontSize - next.word->fontSize) > sameSizeShare * next.word->fontSize)
        return false;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const double size = next.word->fontSize;
    const double apartAcross = std::max({b.left - a.right, a.left - b.right, 0.0});
    const double apartDown = std::max({b.top - a.bottom, a.top - b.bottom, 0.0});
    if (apartAcross > size || apartDown > size)
        return false;
    const double direction = directionBetween(a, b);
    const double quarter = std::numbers::pi / 2;
    const double fromAxis = std::abs(std::remainder(direction, quarter));
    if (fromAxis < leastSlant || (line.slant && turnBetween(direction, *line.slant) > widestTurn))
        return false;
    // A glyph of Arabic script and one beside it whose pens stand on one baseline are level, though the fonts box them
    // to different heights, as Naskh boxes its letters far below a quotation mark of a Latin font: the middles of
    // their boxes tell no angle.
    const std::optional<PdfRect>& penA = previous.word->baseline;
    const std::optional<PdfRect>& penB = next.word->baseline;
    if (!line.slant && (previous.arabic || next.arabic) && penA && penB &&
        std::abs(std::remainder(directionBetween(*penA, *penB), quarter)) < leastSlant)
        return false;
    // Nor do two glyphs of which a font of mathematics draws one begin a line that runs more down the page than along
    // it: TeX raises and lowers a formula's delimiters and scripts beside the letters of a level line by their boxes,
    // as it hangs the bracket of "⌊t⌋" from its box down the height of the letter.
    const auto ofMathematics = [](const DrawnWord& word) { return word.word->characters.front().mathematical; };
    if (!line.slant && std::abs(std::sin(direction)) > std::abs(std::cos(direction)) &&
        (ofMathematics(previous) || ofMathematics(next)))
        return false;
    if (!line.slant)
        line.slant = direction;
    return true;
}

/// The quarter turn nearest to the direction of a line at an angle.
int rotationOf(double slant) {
    return static_cast<int>(std::lround(slant / (std::numbers::pi / 2)) + 4) % 4;
}

/// The direction of a line in quarter turns clockwise.
int rotationOf(const DrawnLine& line) {
    return line.downward ? 1 : line.slant ? rotationOf(*line.slant) : line.words.front().word->rotation;
}

bool standsBelow(const DrawnWord& above, const DrawnWord& below) {
    const PdfRect& a = above.extent;
    const PdfRect& b = below.extent;
    const double size = below.word->fontSize;
    const double overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
    return overlap > std::min(a.width(), b.width()) / 2 && b.top > a.top + size / 4 && b.top < a.bottom + size / 4 &&
           std::abs(above.word->fontSize - size) < size / 4;
}

/// Whether the word stands level with the two glyphs set one over the other, close before them (or after them) on a
/// line of larger print, or in any size where the word before them ends in a sign of mathematics, such as "=", or the
/// middle of its letters stands between them: the two are then a fraction's numerator and denominator in that line, as
/// TeX sets `\frac` and `\binom` among the words of a paragraph and an office suite's formula its fractions in the size
/// of its letters, and no line that runs down the page.
bool isFractionBeside(const PdfRect& over, const PdfRect& under, double size, const PdfWord& word, const PdfRect& rect,
                      bool before) {
    if (word.rotation != 0 || word.characters.empty())
        return false;
    const char32_t next = before ? word.characters.back().code : word.characters.front().code;
    const bool sign = before && u_charType(static_cast<UChar32>(next)) == U_MATH_SYMBOL;
    // A fraction's bar stands at the middle of the line's letters, between its numerator and its denominator.
    const double middle = (rect.top + rect.bottom) / 2;
    const bool straddles = over.bottom <= middle && under.top >= middle;
    if (size >= fractionSize * word.fontSize && !sign && !straddles)
        return false;
    const double left = std::min(over.left, under.left);
    const double right = std::max(over.right, under.right);
    const double gap = before ? left - rect.right : rect.left - right;
    const bool level = rect.top < under.bottom && rect.bottom > over.top;
    return level && gap > -size / 4 && gap < word.fontSize;
}

bool inArabicBand(const PdfWord& word) {
    // No letter of Arabic script comes before U+0600, and most lines are of Latin letters alone. The Arabic comma,
    // which parts numbers as well as words, is set in the band of the letters beside it, as the other signs of the
    // script are.
    return word.rotation == 0 && std::ranges::any_of(word.characters, [](const PdfCharacter& character) {
               return character.code >= U'\u0600' && (character.code == U'\u060C' || isArabicLetter(character.code));
           });
}

/// Whether the box of a level word of Arabic script shares most of the height of the thinner of the two.
bool sharesBand(const PdfRect& a, const PdfRect& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) >= sharedBand * std::min(a.height(), b.height());
}

/// A word of Arabic script, upright and in the size of the one before it, that shares most of the height of the
/// thinner with the one before it, or with the band of the line's words so far: a word may start high where the next
/// one ends low, each on its own slope, and both lie within the band.
bool sharesBand(const DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    const double size = next.word->fontSize;
    if (!previous.arabic || !next.arabic || std::abs(previous.word->fontSize - size) > sameSizeShare * size)
        return false;
    return sharesBand(previous.extent, next.extent) || (line.band && sharesBand(*line.band, next.extent));
}

/// A word of Arabic script after one of another script on a level line of Arabic script, as a producer may draw a
/// line's runs of Latin words and numbers apart from its Arabic ones: it goes on with the line where it shares most of
/// its height with the line's band, as Nastaliq raises the first letters of a word from the baseline. So does a word of
/// another script, such as a number, drawn close after a word of the line's Arabic script on the baseline that most of
/// the line's glyphs stand on: Nastaliq raises the word before it from that baseline, which tells no line apart.
bool goesOnPastOtherScript(const DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    const double size = next.word->fontSize;
    if (!line.band || previous.arabic == next.arabic || std::abs(previous.word->fontSize - size) > sameSizeShare * size)
        return false;
    if (next.arabic)
        return sharesBand(*line.band, next.extent);
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const std::optional<double> foot = next.baseline;
    const std::optional<double> resting = line.restingFoot();
    return next.word->rotation == 0 && std::max(b.left - a.right, a.left - b.right) < size && foot && resting &&
           std::abs(*foot - *resting) <= baselineSlack * size;
}

/// A word of Arabic script that the file draws back past the one before it, against the way it has drawn the line so
/// far, and whose baseline stands at least half the font size below that of the line's first word: the file has
/// begun the next line. A producer draws a line of Nastaliq glyph by glyph from one end, each raised or lowered on its
/// word's slope by up to half the font size, so that a line set close shares most of its band with the next and
/// the baselines of the two overlap; the first glyphs that the file draws of each line stand alike on their words'
/// slopes, a line's step apart. The next cell of a table's row stands beside the one before on its baseline.
bool returnsToNextLine(const DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    if (line.words.size() < 2 || !line.band || !next.arabic)
        return false;
    const DrawnWord& first = line.words.front();
    const double size = next.word->fontSize;
    if (std::abs(first.word->fontSize - size) > sameSizeShare * size)
        return false;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const bool rightwards = a.left + a.right > first.extent.left + first.extent.right;
    const bool back = rightwards ? b.left < a.left - size / 2 : b.right > a.right + size / 2;
    // The first glyph of the line may stand lowered or raised on its word's slope, where the one that begins the next
    // stands on its baseline: the line's own baseline, where most of its glyphs stand, is measured from, as far as
    // the line's glyphs so far tell it.
    const std::optional<double> from = first.baseline;
    const std::optional<double> to = next.baseline;
    const std::optional<double> resting = line.restingFoot();
    const double drop = from && to ? *to - (resting ? *resting : *from) : b.bottom - first.extent.bottom;
    return back && drop > size / 2;
}

/// A word of Arabic script in the size of the one before it, close beside it along the line, whose foot stands less
/// than the font size above the highest foot of the line's band: Nastaliq's words rise from their ends towards their
/// starts, and a producer that gives each glyph the box of a usual font's height, shorter than Nastaliq's own, has a
/// glyph that steps up from the first few of a line share less of its box with them than the band asks. The next line
/// stands below, and the one above at least a font size higher, as lines are set.
bool risesFromBand(const DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    const double size = next.word->fontSize;
    if (!line.band || !previous.arabic || !next.arabic ||
        std::abs(previous.word->fontSize - size) > sameSizeShare * size)
        return false;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const double apart = std::max(b.left - a.right, a.left - b.right);
    const double rise = line.highestFoot - b.bottom;
    return apart < size && rise > 0 && rise < size;
}

/// A text map may give a letter of another script for a piece of a glyph of Arabic script, as an office suite does for
/// some of the pieces that it draws a Nastaliq letter in. Such a stray piece, or the letter after it, goes on with a
/// level line of Arabic script where it touches the glyph before it along the line and lies mostly within the line's
/// band: a word of another script stands apart from the Arabic ones by a space.
bool continuesPastStray(const DrawnLine& line, const DrawnWord& previous, const DrawnWord& next) {
    const auto stray = [](const DrawnWord& word) {
        return !word.arabic && word.pieces == 1 && word.word->characters.size() <= mostStrayLetters;
    };
    const double size = next.word->fontSize;
    if (!line.band || (previous.arabic && next.arabic) || !(stray(previous) || stray(next)) ||
        !(previous.arabic || stray(previous)) || !(next.arabic || stray(next)) || next.word->rotation != 0 ||
        previous.word->rotation != 0 || std::abs(previous.word->fontSize - size) > sameSizeShare * size)
        return false;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const PdfRect& band = *line.band;
    return std::max(b.left - a.right, a.left - b.right) <= touchingGap * size &&
           std::min(band.bottom, b.bottom) - std::max(band.top, b.top) > b.height() / 2;
}

/// Of the words drawn `after` the first word of a script, the first that is not of that script: the script goes on
/// along its line, beside the end of its words so far and within their height, as an upper limit "m(x0)" goes on past
/// an index of its own, and the other script begins back at the sign.
const PdfWord* afterScript(const DrawnWord& script, std::span<const PdfWord> after) {
    PdfRect extent = script.extent;
    for (const PdfWord& word : after.first(std::min(after.size(), mostWordsOfScript))) {
        if (word.characters.empty())
            continue;
        const PdfRect next = extentOf(word);
        const double gap = next.left - extent.right;
        const bool goesOn = word.rotation == 0 && gap > -touchingGap * word.fontSize && gap < word.fontSize &&
                            next.top < extent.bottom && next.bottom > extent.top;
        if (!goesOn)
            return &word;
        extent = extent.enclosing(next);
    }
    return nullptr;
}

/// Whether `next` is a script of a big operator in a line of text, or the rest of its formula after its scripts, drawn
/// right after the sign at the end of the line `before`, or of the line before that, `twoBefore`: the first script, the
/// first word drawn `after` it that is no part of it the second.
bool isScriptOfOperator(const DrawnLine& line, const DrawnWord& next, const DrawnLine* before,
                        const DrawnLine* twoBefore, std::span<const PdfWord> after) {
    const PdfWord& previous = *line.words.back().word;
    // The scripts are set smaller than the sign.
    const PdfWord* other = next.word->fontSize < previous.fontSize ? afterScript(next, after) : nullptr;
    if (other && other->fontSize < previous.fontSize && areScriptsOfOperator(previous, *next.word, *other))
        return true;
    if (line.slant || line.words.size() != 1 || !before || before->downward || before->slant)
        return false;
    const PdfWord& sign = *before->words.back().word;
    if (previous.fontSize < sign.fontSize && areScriptsOfOperator(sign, previous, *next.word))
        return true;
    return before->words.size() == 1 && twoBefore && !twoBefore->downward && !twoBefore->slant &&
           sign.fontSize < twoBefore->words.back().word->fontSize &&
           areScriptsOfOperator(*twoBefore->words.back().word, sign, previous);
}

/// Whether `limit`, drawn after a larger word and before the big operator `sign`, stands over the operator in smaller
/// print, as its upper limit.
bool isUpperLimitOver(const DrawnWord& previous, const DrawnWord& limit, const PdfWord& sign) {
    if (sign.rotation != 0 || sign.characters.empty() || !isBigOperator(sign.characters.front().code))
        return false;
    const double size = limit.word->fontSize;
    if (size >= (1 - sameSizeShare) * sign.fontSize || size >= (1 - sameSizeShare) * previous.word->fontSize)
        return false;
    const PdfRect over = extentOf(sign);
    const double middle = (limit.extent.left + limit.extent.right) / 2;
    return middle > over.left && middle < over.right && limit.extent.bottom <= over.top + size / 4;
}

/// Whether the word drawn after the glyph goes on level beside it, in its size: a denominator of several words goes on
/// so after its first glyph, where the next glyph of a line that runs down the page stands under it.
bool goesOnAlongLine(const DrawnWord& glyph, const PdfWord& word) {
    if (word.rotation != 0 || word.characters.empty())
        return false;
    const PdfRect next = extentOf(word);
    const PdfRect& shown = glyph.extent;
    const double size = glyph.word->fontSize;
    const double gap = next.left - shown.right;
    return std::abs(word.fontSize - size) <= sameSizeShare * size &&
           std::abs(next.bottom - shown.bottom) <= baselineSlack * size && gap > -touchingGap * size && gap < size;
}

/// Within a line its words are level with each other, or, on a vertical one, one below the other. Two glyphs one over
/// the other begin no vertical line where they stand level with the end of the line `before` them, or with the first
/// of the words drawn `after` them. `twoBefore` is the line drawn before that one.
bool continues(DrawnLine& line, const DrawnWord& next, const DrawnLine* before, const DrawnLine* twoBefore,
               std::span<const PdfWord> after) {
    const DrawnWord& previous = line.words.back();
    const auto glyph = [](const DrawnWord& word) {
        return word.word->rotation == 0 && word.word->characters.size() == 1;
    };
    const auto isFraction = [&] {
        const double size = std::max(previous.word->fontSize, next.word->fontSize);
        const DrawnWord* last = before && !before->downward && !before->slant ? &before->words.back() : nullptr;
        return (last && isFractionBeside(previous.extent, next.extent, size, *last->word, last->extent, true)) ||
               (!after.empty() && !after.front().characters.empty() &&
                isFractionBeside(previous.extent, next.extent, size, after.front(), extentOf(after.front()), false));
    };
    if ((line.downward || (line.words.size() == 1 && glyph(previous))) && (glyph(next) || next.word->rotation == 1) &&
        standsBelow(previous, next)) {
        // The glyph under a numerator of one begins a denominator of several, a line of its own.
        if (!line.downward && !after.empty() && goesOnAlongLine(next, after.front()))
            return false;
        if (line.downward || !isFraction())
            return line.downward = true;
    }
    if (line.downward || previous.word->rotation != next.word->rotation)
        return false;
    // Nastaliq sets each word of Arabic script on a slope of its own, stepping down from right to left, and Poppler
    // may take each of its glyphs for a word: a line is the band that its words share, most of their height, not one
    // baseline, nor a line at an angle.
    if (!line.slant && returnsToNextLine(line, previous, next))
        return false;
    if (!line.slant && (sharesBand(line, previous, next) || continuesPastStray(line, previous, next) ||
                        goesOnPastOtherScript(line, previous, next)))
        return true;
    // The scripts of a big operator in a line of text, drawn right after it, are lines of their own, which the
    // operator takes as its limits: the first does not go on with the sign's line, nor the second with the first, nor
    // the rest of the formula with the second.
    if (isScriptOfOperator(line, next, before, twoBefore, after))
        return false;
    // Nor does a numerator of one glyph with the first glyph of its denominator under it, which the rest of the
    // denominator goes on from, level.
    if (!line.slant && line.words.size() == 1 && next.extent.top >= previous.extent.bottom && !after.empty() &&
        goesOnAlongLine(next, after.front()))
        return false;
    // Nor does an upper limit, which TeX draws before its operator, in smaller print right over it, go on with the
    // larger glyph drawn before it, as a big delimiter: the operator takes it as its limit.
    if (!after.empty() && isUpperLimitOver(previous, next, after.front()))
        return false;
    // A line at an angle is told by its first two glyphs, before a shallow one passes for level.
    if (continuesAtAngle(line, previous, next))
        return true;
    // The first two glyphs of a line of Nastaliq may step as steeply as a line at an angle: where the third does not
    // go on in their direction but shares their band, the line is level after all.
    if (line.slant && line.words.size() == 2 && sharesBand(line, previous, next)) {
        line.slant.reset();
        return true;
    }
    if (line.slant)
        return false;
    // Where its first glyphs tell no line at an angle, a glyph may step up from the band of a level line.
    if (risesFromBand(line, previous, next))
        return true;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const bool upright = next.word->rotation % 2 == 0;
    const double across = upright ? std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2
                                  : std::abs((a.left + a.right) - (b.left + b.right)) / 2;
    const double thinner = upright ? std::min(a.height(), b.height()) : std::min(a.width(), b.width());
    // Words of one size that stand on different baselines belong to lines set close, whose boxes overlap. An index
    // or an exponent is set smaller.
    const double size = next.word->fontSize;
    const bool sameSize = std::abs(previous.word->fontSize - size) <= sameSizeShare * size;
    // Two fonts box the glyphs of one line differently, one reaching into the line above where the other does not:
    // words whose boxes stand apart stand on one line where their baselines are one. Boxes that stand alike still
    // tell one line where a word begins with a glyph set off its pen, as a mark raised over its letter is, whose
    // baseline Poppler takes for the word's.
    const double edges = upright ? std::min(std::abs(a.bottom - b.bottom), std::abs(a.top - b.top))
                                 : std::min(std::abs(a.left - b.left), std::abs(a.right - b.right));
    const std::optional<double> baseA = previous.baseline;
    const std::optional<double> baseB = next.baseline;
    const double baselines = baseA && baseB ? std::min(edges, std::abs(*baseA - *baseB)) : edges;
    // Marks alone stand above or below the baseline of their letters, and tell none.
    const auto marksAlone = [](const DrawnWord& word) {
        return std::ranges::all_of(word.word->characters, [](const PdfCharacter& c) { return isMark(c.code); });
    };
    return across <= thinner / 2 &&
           !(sameSize && baselines > baselineSlack * size && !marksAlone(previous) && !marksAlone(next));
}

/// A large first letter beside the first lines of its paragraph, which begins the word of the first line.
bool isDropCapital(const DrawnLine& line, const DrawnLine& next) {
    if (line.words.size() != 1 || line.downward || next.downward)
        return false;
    const PdfWord& capital = *line.words[0].word;
    const PdfWord& word = *next.words[0].word;
    const PdfRect& a = line.words[0].extent;
    const PdfRect& b = next.words[0].extent;
    const double size = word.fontSize;
    return capital.rotation == 0 && word.rotation == 0 && capital.characters.size() <= 2 &&
           u_isalpha(static_cast<UChar32>(capital.characters.back().code)) &&
           capital.fontSize > dropCapitalSize * size && b.left >= a.right - size / 4 && b.left < a.right + size &&
           b.top >= a.top - size / 2 && b.top < a.top + dropCapitalReach * size;
}

/// Where the file draws glyphs of one kind, found by where they stand across a line.
class DrawnGlyphs {
public:
    /// `across` tells whether any line runs down or up the page: only then are they looked up by column. Files draw
    /// a page's glyphs mostly from its top, often already in the order of their rows.
    DrawnGlyphs(std::vector<PdfRect> glyphs, bool across) : byRow_(std::move(glyphs)) {
        if (!std::ranges::is_sorted(byRow_, {}, &PdfRect::top))
            std::ranges::sort(byRow_, {}, &PdfRect::top);
        if (across) {
            byColumn_ = byRow_;
            std::ranges::sort(byColumn_, {}, &PdfRect::left);
        }
        rowStarts_ = startsOfRuns(byRow_, &PdfRect::top);
        columnStarts_ = startsOfRuns(byColumn_, &PdfRect::left);
        rowReaches_.reserve(rowStarts_.size() - 1);
        for (std::size_t row = 0; row + 1 < rowStarts_.size(); ++row)
            rowReaches_.push_back(
                reachOf(std::span(byRow_).subspan(rowStarts_[row], rowStarts_[row + 1] - rowStarts_[row])));
    }

    /// One that stands in the gap between two words of a line, or at its edges; none where none does. One that takes
    /// room before one drawn without an advance, as an office suite draws a second at the end of a Nastaliq letter
    /// raised over the space between two words. `foot`, where given, is the baseline of a level line whose words
    /// stand on slopes of their own: its spaces stand there, where the boxes of a line set close, and the letters
    /// that begin its words, reach across the baselines of the lines above and below.
    const PdfRect* between(const PdfRect& a, const PdfRect& b, int rotation, double size,
                           std::optional<double> foot = std::nullopt) const {
        // Most pages draw no glyph without text, and their lines' gaps are not measured against it.
        if (byRow_.empty())
            return nullptr;
        const bool upright = rotation % 2 == 0;
        const std::vector<PdfRect>& spaces = upright ? byRow_ : byColumn_;
        // On a level line the baseline stands below the middles of its boxes, or little above them, also of a glyph
        // that Nastaliq raises into the line above, whose spaces stand there on their own baseline.
        double low = rotation == 0 ? std::min(a.middle(), b.middle()) - baselineOverMiddle * size
                     : upright     ? std::min(a.top, b.top)
                                   : std::min(a.left, b.left);
        double high = upright ? std::max(a.bottom, b.bottom) : std::max(a.right, b.right);
        if (foot && rotation == 0) {
            low = std::max(low, *foot - spaceSlack * size);
            high = std::min(high, *foot + spaceSlack * size);
        }
        // Within the slack, but beyond the middles of the words, so that a space before or after both is not taken
        // for one between them.
        const double start =
            std::max(a.endAlong(rotation) - spaceSlack * size, (a.startAlong(rotation) + a.endAlong(rotation)) / 2);
        const double end =
            std::min(b.startAlong(rotation) + spaceSlack * size, (b.startAlong(rotation) + b.endAlong(rotation)) / 2);
        const auto across = upright ? &PdfRect::top : &PdfRect::left;
        const PdfRect* found = nullptr;
        // Whether the space stands in the gap, and is the one to give: the first there that takes room, or else the
        // first there.
        const auto holds = [&](const PdfRect& space) {
            // A space may also be stretched on into the next word, as some character recognition draws it.
            const double middle = (space.startAlong(rotation) + space.endAlong(rotation)) / 2;
            const double spaceStart = space.startAlong(rotation);
            if ((middle >= start && middle <= end) || (spaceStart >= start && spaceStart <= end)) {
                if (space.endAlong(rotation) > spaceStart)
                    return true;
                found = found ? found : &space;
            }
            return false;
        };
        if (rotation == 0) {
            // A row's spaces mostly stand in the order of their starts: there only those that start near the gap can
            // stand in it, found by a search, in the order in which they are kept.
            for (std::size_t row = firstRowFrom(low); row < rowReaches_.size() && byRow_[rowStarts_[row]].top <= high;
                 ++row) {
                const auto first = byRow_.begin() + static_cast<std::ptrdiff_t>(rowStarts_[row]);
                const auto last = byRow_.begin() + static_cast<std::ptrdiff_t>(rowStarts_[row + 1]);
                const Reach& reach = rowReaches_[row];
                auto space = reach.inOrder
                                 ? std::ranges::lower_bound(first, last, start - reach.after, {}, &PdfRect::left)
                                 : first;
                for (; space != last && (!reach.inOrder || space->left <= end + reach.before); ++space) {
                    if (holds(*space))
                        return &*space;
                }
            }
            return found;
        }
        for (auto space = firstFrom(low, upright); space != spaces.end() && (*space).*across <= high; ++space) {
            if (holds(*space))
                return &*space;
        }
        return found;
    }

    /// Whether one begins right after the end of a word, within the slack, on its line: on a level line, on its
    /// baseline, not on that of the line above, whose spaces may stand within the word's box where the lines' boxes
    /// meet.
    bool after(const PdfRect& a, int rotation, double size) const { return touches(a, rotation, size, false); }
    /// Whether one ends right before the start of a word, within the slack, on its line, as above.
    bool before(const PdfRect& a, int rotation, double size) const { return touches(a, rotation, size, true); }

private:
    using Place = double PdfRect::*;

    /// Whether one meets a word at its end, or at its start.
    bool touches(const PdfRect& a, int rotation, double size, bool atStart) const {
        const bool upright = rotation % 2 == 0;
        const std::vector<PdfRect>& spaces = upright ? byRow_ : byColumn_;
        const double low = rotation == 0 ? a.middle() - baselineOverMiddle * size
                           : upright     ? a.top - size
                                         : a.left - size;
        const double high = upright ? a.bottom : a.right;
        const double edge = atStart ? a.startAlong(rotation) : a.endAlong(rotation);
        const auto across = upright ? &PdfRect::top : &PdfRect::left;
        for (auto space = firstFrom(low, upright); space != spaces.end() && (*space).*across <= high; ++space) {
            if (std::abs((atStart ? space->endAlong(rotation) : space->startAlong(rotation)) - edge) <=
                spaceSlack * size)
                return true;
        }
        return false;
    }

    /// Where each run of glyphs that stand at one place across their lines begins, and the end of the last.
    static std::vector<std::size_t> startsOfRuns(const std::vector<PdfRect>& glyphs, Place across) {
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < glyphs.size(); ++at) {
            if (at == 0 || glyphs[at].*across != glyphs[at - 1].*across)
                starts.push_back(at);
        }
        starts.push_back(glyphs.size());
        return starts;
    }

    /// Of a row on a level line: whether its glyphs stand in the order of their starts, each start and middle a
    /// number, and how far the middle of one stands before its start at most, and after it.
    struct Reach {
        bool inOrder = false;
        double before = 0;
        double after = 0;
    };

    static Reach reachOf(std::span<const PdfRect> row) {
        Reach reach{.inOrder = true};
        for (std::size_t at = 0; at < row.size(); ++at) {
            const double middle = (row[at].left + row[at].right) / 2;
            if (!std::isfinite(middle) || (at > 0 && !(row[at - 1].left <= row[at].left)))
                return {};
            reach.before = std::max(reach.before, row[at].left - middle);
            reach.after = std::max(reach.after, middle - row[at].left);
        }
        return reach;
    }

    /// The first row that stands at `from` or further down the page.
    std::size_t firstRowFrom(double from) const {
        const auto run = std::ranges::lower_bound(rowStarts_.begin(), std::prev(rowStarts_.end()), from, {},
                                                  [&](std::size_t start) { return byRow_[start].top; });
        return static_cast<std::size_t>(run - rowStarts_.begin());
    }

    /// The first that stands at `from` or further across the lines, found among the runs: a page's glyphs stand in
    /// some tens of rows.
    std::vector<PdfRect>::const_iterator firstFrom(double from, bool upright) const {
        const std::vector<PdfRect>& glyphs = upright ? byRow_ : byColumn_;
        const std::vector<std::size_t>& starts = upright ? rowStarts_ : columnStarts_;
        const Place across = upright ? &PdfRect::top : &PdfRect::left;
        const auto run = std::ranges::lower_bound(starts.begin(), std::prev(starts.end()), from, {},
                                                  [&](std::size_t start) { return glyphs[start].*across; });
        return glyphs.begin() + static_cast<std::ptrdiff_t>(*run);
    }

    std::vector<PdfRect> byRow_;
    std::vector<PdfRect> byColumn_;
    std::vector<std::size_t> rowStarts_;
    std::vector<std::size_t> columnStarts_;
    std::vector<Reach> rowReaches_;
};

/// The advances of the glyphs that the file draws, found by where they stand along a level line.
class DrawnAdvances {
public:
    explicit DrawnAdvances(std::vector<PdfRect> advances) : advances_(std::move(advances)) {
        const auto byRowAndStart = [](const PdfRect& a, const PdfRect& b) {
            return a.top < b.top || (a.top == b.top && a.left < b.left);
        };
        if (!std::ranges::is_sorted(advances_, byRowAndStart))
            std::ranges::sort(advances_, byRowAndStart);
        // A page has some tens of rows and thousands of glyphs: each gap between two words is looked up among the rows.
        for (std::size_t at = 0; at < advances_.size(); ++at) {
            if (at == 0 || advances_[at].top != advances_[at - 1].top)
                rowStarts_.push_back(at);
        }
        rowStarts_.push_back(advances_.size());
    }

    /// Whether the advance of one reaches across the middle of the gap between two words of a level line, from the
    /// word before: one that a gap as wide as a space parts from it, as TeX sets a delimiter that the text map gives
    /// no text after a relation, is a sign of its own between them. The baselines of a line's glyphs lie level, in the
    /// lower half of its boxes, whose tops reach as high as the baseline of the line above.
    bool across(const PdfRect& a, const PdfRect& b, double size) const {
        constexpr int mostRows = 16;
        constexpr int glyphsBack = 4;
        const double middle = (a.right + b.left) / 2;
        const double low = std::max((a.top + a.bottom) / 2, (b.top + b.bottom) / 2);
        const double high = std::min(a.bottom, b.bottom);
        const auto lastRow = std::prev(rowStarts_.end());
        const auto topOf = [&](std::size_t start) { return advances_[start].top; };
        auto row = std::ranges::lower_bound(rowStarts_.begin(), lastRow, low, {}, topOf);
        for (int rows = 0; row != lastRow && topOf(*row) <= high && rows < mostRows; ++row, ++rows) {
            const auto start = advances_.begin() + static_cast<std::ptrdiff_t>(*row);
            const auto end = advances_.begin() + static_cast<std::ptrdiff_t>(*std::next(row));
            // The last few that begin before the middle: a mark drawn back over its letter begins within it.
            auto glyph = std::ranges::upper_bound(start, end, middle, {}, &PdfRect::left);
            for (int back = 0; glyph != start && back < glyphsBack; ++back) {
                --glyph;
                if (glyph->right >= middle && glyph->left - a.right <= widestGapInWord * size)
                    return true;
            }
        }
        return false;
    }

private:
    std::vector<PdfRect> advances_;
    /// Where each run of those of one row begins, and the end of the last.
    std::vector<std::size_t> rowStarts_;
};

/// Whether a glyph without text that stands in the gap between two words closes it, as the stretch of a justified
/// Arabic word or a piece of a cluster's shape does: it goes on from the word before to the next word, leaving no gap
/// wider than one within a word before it, as a conjunct that a text map gives no text for ends close to the word
/// before a space that a typesetter shrinks on a tight line. One that a gap as wide as a space parts from the word
/// before, as the sign that a text map leaves out of a word that begins with it, leaves it open, and so does one that a
/// space parts from the word after, as the sign that a text map leaves out of a word that ends with it, or a piece of a
/// letter drawn on past its box at the end of a table's cell, as a Nastaliq keheh's, which stops far short of the cell
/// beside it. One that ends where the word before ends, within its box, leaves the gap as it is, as a shaper's piece of
/// a vowel sign at a word's end: a space that a typesetter shrinks on a tight line may be narrower than the narrowest
/// space.
bool closesGap(const PdfRect* glyph, const PdfRect& before, const PdfRect& after, int rotation, double size) {
    return glyph && glyph->startAlong(rotation) - before.endAlong(rotation) <= widestGapInWord * size &&
           glyph->endAlong(rotation) > before.endAlong(rotation) + reachIntoGap * size &&
           glyph->endAlong(rotation) >= after.startAlong(rotation) - widestGapInWord * size;
}

/// Of a word that begins with a mark, the glyph without text before it that a gap as wide as a space parts from the
/// word before: the mark is that glyph's, as the vowel sign of a conjunct that a text map gives no text for, and begins
/// the next word, which begins where that glyph does. None where no such glyph stands there.
const PdfRect* glyphOfMark(const DrawnGlyphs& textless, const DrawnWord& before, const DrawnWord& word) {
    const char32_t first = word.word->characters.front().code;
    UErrorCode status = U_ZERO_ERROR;
    if (!isMark(first) || isPreBase(first) ||
        uscript_isRightToLeft(uscript_getScript(static_cast<UChar32>(first), &status)) ||
        word.word->rotation != before.word->rotation)
        return nullptr;
    const int rotation = before.word->rotation;
    const double size = before.word->fontSize;
    const PdfRect* glyph = textless.between(before.extent, word.extent, rotation, size);
    return glyph && glyph->startAlong(rotation) - before.extent.endAlong(rotation) > widestGapInWord * size ? glyph
                                                                                                            : nullptr;
}

/// Whether the words of a line, but marks alone, which the file may set off the pen, stand on one baseline in one size.
bool onOneBaseline(const DrawnLine& line) {
    std::optional<double> low;
    std::optional<double> high;
    std::size_t standing = 0;
    for (const DrawnWord& word : line.words) {
        if (std::ranges::all_of(word.word->characters, [](const PdfCharacter& c) { return isMark(c.code); }))
            continue;
        const std::optional<double> base = baselineOf(*word.word);
        if (!base || std::abs(word.word->fontSize - line.words.front().word->fontSize) >
                         sameSizeShare * line.words.front().word->fontSize)
            return false;
        low = low ? std::min(*low, *base) : *base;
        high = high ? std::max(*high, *base) : *base;
        ++standing;
    }
    return standing > 1 && *high - *low <= touchingGap * line.words.front().word->fontSize;
}

/// Along the line its words in the order in which they stand, each with its characters in the order in which the file
/// draws them, and the spaces that the file draws between them or that their gaps leave.
PdfLine alongLine(DrawnLine& line, const std::vector<PdfCharacter>& capital, const DrawnGlyphs& spaces,
                  const DrawnGlyphs& textless, const DrawnAdvances& advances) {
    const int rotation = rotationOf(line);
    for (std::size_t at = 0; at < line.words.size(); ++at)
        line.words[at].drawn = at;
    // Most files draw them in that order already.
    const auto wordStart = [&](const DrawnWord& word) { return word.extent.startAlong(rotation); };
    if (!std::ranges::is_sorted(line.words, {}, wordStart))
        std::ranges::stable_sort(line.words, {}, wordStart);
    PdfLine along;
    // Before their characters move to the line's words.
    along.oneBaseline = onOneBaseline(line);
    along.upright = line.downward;
    const std::optional<double> foot = line.band && !along.oneBaseline ? line.restingFoot() : std::nullopt;
    std::vector<PdfLineWord>& words = along.words;
    words = LineWordRooms::ofThread().take();
    words.reserve(line.words.size());
    // The space drawn in the gap before the word, and how far its middle stands from the gap's.
    const PdfRect* spaceBefore = nullptr;
    double spaceBeforeOff = 0;
    for (std::size_t at = 0; at < line.words.size(); ++at) {
        const DrawnWord& word = line.words[at];
        PdfLineWord& along =
            words.emplace_back(PdfLineWord{.fontSize = word.word->fontSize, .rotation = rotation, .drawn = word.drawn});
        if (at == 0)
            along.characters = capital;
        for (PdfWord* piece = word.word; piece != word.word + word.pieces; ++piece) {
            along.spaceOfText = std::max(along.spaceOfText, piece->spaceOfText);
            if (along.characters.empty())
                along.characters = std::move(piece->characters);
            else
                along.characters.insert(along.characters.end(), piece->characters.begin(), piece->characters.end());
        }
        if (at + 1 < line.words.size()) {
            const DrawnWord& next = line.words[at + 1];
            const PdfRect* space = spaces.between(word.extent, next.extent, rotation, word.word->fontSize, foot);
            const PdfRect* glyph = textless.between(word.extent, next.extent, rotation, word.word->fontSize);
            along.textlessBetween = glyph != nullptr;
            along.stretched = closesGap(glyph, word.extent, next.extent, rotation, word.word->fontSize);
            const double gap = next.extent.startAlong(rotation) - word.extent.endAlong(rotation);
            // A space parts one gap alone, the one whose middle is nearer its own: a word narrower than the reach of
            // a space, as Nastaliq draws a letter that begins a word within the advance of the one after it, has the
            // space on both sides.
            const double off = space ? std::abs((space->startAlong(rotation) + space->endAlong(rotation)) -
                                                (word.extent.endAlong(rotation) + next.extent.startAlong(rotation)))
                                     : 0;
            if (space && space == spaceBefore && off < spaceBeforeOff) {
                PdfLineWord& before = words[at - 1];
                const DrawnWord& drawnBefore = line.words[at - 1];
                before.spaceDrawn = false;
                before.spaceAfter = word.extent.startAlong(rotation) - drawnBefore.extent.endAlong(rotation) >
                                    widestGapInWord * drawnBefore.word->fontSize;
            } else if (space && space == spaceBefore) {
                space = nullptr;
            }
            spaceBefore = space;
            spaceBeforeOff = off;
            along.spaceDrawn = space != nullptr;
            along.spaceAfter = along.spaceDrawn || gap > widestGapInWord * word.word->fontSize;
            along.glyphAcross = rotation == 0 && !line.slant && gap > 0 &&
                                advances.across(word.extent, next.extent, word.word->fontSize);
        }
    }
    if (!line.words.empty()) {
        const DrawnWord& last = line.words.back();
        along.spaceDrawnAtEnd = spaces.after(last.extent, rotation, last.word->fontSize);
        const DrawnWord& first = line.words.front();
        along.spaceDrawnAtStart = spaces.before(first.extent, rotation, first.word->fontSize);
    }
    return along;
}

} // namespace

PdfRect extentOf(const PdfWord& word) {
    PdfRect rect = word.characters.front().box;
    for (const PdfCharacter& character : word.characters)
        rect = rect.enclosing(character.box);
    return rect;
}

bool hangsFromBox(const PdfCharacter& glyph, double size) {
    return glyph.inked() && std::min(glyph.inkBelowTopPoints(), glyph.inkAboveBottomPoints()) < -size / 2;
}

PdfRect inkedExtentOf(const PdfLineWord& word) {
    PdfRect extent = extentOf(word);
    if (word.rotation != 0 || word.characters.empty() || !hangsFromBox(word.characters.front(), word.fontSize))
        return extent;
    const PdfCharacter& glyph = word.characters.front();
    extent.top = std::min(extent.top, glyph.box.top + glyph.inkBelowTopPoints());
    extent.bottom = std::max(extent.bottom, glyph.box.bottom - glyph.inkAboveBottomPoints());
    return extent;
}

PdfRect extentOf(const PdfLineWord& word) {
    PdfRect rect = word.characters.front().box;
    for (const PdfCharacter& character : word.characters)
        rect = rect.enclosing(character.box);
    return rect;
}

/// The glyphs without text, each run of them that meet end to end on one band as one: a justified Arabic word is
/// stretched by several kashidas in a row, which together span the gap between two of its letters, where each alone
/// spans a piece of it. Along the page's rows and along its columns, as a turned page sets its lines.
std::vector<PdfRect> stretchesOf(std::vector<PdfRect> glyphs) {
    if (glyphs.size() < 2)
        return glyphs;
    const auto join = [&](double PdfRect::*start, double PdfRect::*end, double PdfRect::*low, double PdfRect::*high) {
        std::ranges::sort(glyphs, [&](const PdfRect& a, const PdfRect& b) {
            return std::tie(a.*low, a.*high, a.*start) < std::tie(b.*low, b.*high, b.*start);
        });
        std::size_t kept = 0;
        for (std::size_t at = 1; at < glyphs.size(); ++at) {
            PdfRect& last = glyphs[kept];
            const PdfRect& glyph = glyphs[at];
            const double slack = touchingGap * (last.*high - last.*low);
            if (std::abs(glyph.*low - last.*low) <= slack && std::abs(glyph.*high - last.*high) <= slack &&
                glyph.*start <= last.*end + slack && glyph.*start >= last.*start) {
                last.*end = std::max(last.*end, glyph.*end);
                continue;
            }
            glyphs[++kept] = glyph;
        }
        glyphs.resize(kept + 1);
    };
    join(&PdfRect::left, &PdfRect::right, &PdfRect::top, &PdfRect::bottom);
    join(&PdfRect::top, &PdfRect::bottom, &PdfRect::left, &PdfRect::right);
    return glyphs;
}

std::vector<PdfLine> linesOf(std::vector<PdfWord> drawn, std::vector<PdfRect> drawnSpaces,
                             std::vector<PdfRect> drawnTextless, std::vector<PdfRect> drawnAdvances,
                             std::vector<PdfRect> textlessInk) {
    putOverlayMarksAfterTheirGlyphs(drawn);
    // Kept from page to page, each line with the room that the words of a line of the page before took, so that a
    // line takes no memory of its own.
    thread_local std::vector<DrawnLine> room;
    DrawnWordRooms& wordRooms = DrawnWordRooms::ofThread();
    room.clear();
    if (room.capacity() > mostLinesKept)
        std::vector<DrawnLine>().swap(room);
    // Known before the lines are, for the marks that begin a word: along rows alone, as a turned page's lines are
    // not yet told.
    const std::optional<DrawnGlyphs> textlessInRows =
        drawnTextless.empty() ? std::nullopt : std::optional<DrawnGlyphs>(std::in_place, drawnTextless, false);
    std::size_t count = 0;
    const auto startLine = [&] {
        room.push_back({.words = wordRooms.take()});
        ++count;
    };
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        if (drawn[at].characters.empty())
            continue;
        DrawnWord word{.word = &drawn[at],
                       .extent = extentOf(drawn[at]),
                       .arabic = inArabicBand(drawn[at]),
                       .baseline = baselineOf(drawn[at])};
        if (count > 0) {
            DrawnWord& previous = room[count - 1].words.back();
            const bool next = previous.word + previous.pieces == &drawn[at];
            if (const PdfRect* glyph =
                    next && textlessInRows ? glyphOfMark(*textlessInRows, previous, word) : nullptr) {
                const int rotation = drawn[at].rotation;
                drawn[at].characters.front().box.reachBackTo(*glyph, rotation);
                word.extent = extentOf(drawn[at]);
            } else if (next && continuesLetter(previous, drawn[at], word.extent)) {
                ++previous.pieces;
                // A mark that takes no room, which the file may draw over the next letter, widens no word.
                if (std::min(word.extent.width(), word.extent.height()) > 0)
                    previous.extent = previous.extent.enclosing(word.extent);
                continue;
            }
        }
        const DrawnLine* before = count > 1 ? &room[count - 2] : nullptr;
        const DrawnLine* twoBefore = count > 2 ? &room[count - 3] : nullptr;
        const std::span<const PdfWord> after = std::span(drawn).subspan(at + 1);
        if (count == 0 || !continues(room[count - 1], word, before, twoBefore, after))
            startLine();
        DrawnLine& line = room[count - 1];
        line.words.push_back(word);
        if (word.arabic) {
            line.highestFoot = line.band ? std::min(line.highestFoot, word.extent.bottom) : word.extent.bottom;
            line.band = line.band ? line.band->enclosing(word.extent) : word.extent;
            if (const std::optional<double> foot = word.baseline)
                line.countFoot(*foot, word.word->fontSize);
        }
    }
    const std::span<DrawnLine> found(room.data(), count);

    const bool across = std::ranges::any_of(found, [](const DrawnLine& line) { return rotationOf(line) % 2 != 0; });
    const bool spacesDrawn = !drawnSpaces.empty();
    const DrawnGlyphs spaces(std::move(drawnSpaces), across);
    const DrawnGlyphs textless(stretchesOf(std::move(drawnTextless)), across);
    const DrawnAdvances advances(std::move(drawnAdvances));
    std::vector<PdfLine> lines;
    lines.reserve(found.size());
    const std::vector<PdfCharacter>* capital = nullptr;
    for (std::size_t at = 0; at < found.size(); ++at) {
        if (at + 1 < found.size() && isDropCapital(found[at], found[at + 1])) {
            capital = &found[at].words.front().word->characters;
            continue;
        }
        lines.push_back(
            alongLine(found[at], capital ? *capital : std::vector<PdfCharacter>{}, spaces, textless, advances));
        lines.back().spacesDrawnOnPage = spacesDrawn;
        capital = nullptr;
    }
    // Given back from the last line on, so that each line of the next page in its place takes back the room it gave.
    for (auto line = found.rbegin(); line != found.rend(); ++line)
        wordRooms.give(std::move(line->words));
    keepLimitsWithTheirOperators(lines);
    keepFractionsInTheirLines(lines);
    keepDelimitedRowsInTheirLine(lines, std::move(textlessInk));
    readUpperScriptsFirst(lines);
    markParagraphDirections(lines);
    return lines;
}

} // namespace ust
