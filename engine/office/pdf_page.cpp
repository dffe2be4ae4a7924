#include "office/pdf_page.h"

#include "foundation/utf8.h"
#include "office/letter_direction.h"
#include "office/pdf_list_markers.h"
#include "office/pdf_overlines.h"
#include "office/pdf_page_breaks.h"
#include "office/pdf_paragraphs.h"
#include "office/pdf_phrase_breaks.h"
#include "office/pdf_reading_order.h"
#include "office/pdf_redrawn.h"
#include "office/pdf_relation_notes.h"
#include "office/pdf_skew.h"
#include "office/pdf_spaceless.h"
#include "office/pdf_turn.h"
#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace ust {
namespace {

/// As parts of the font size: how far apart the tops or the bottoms of two runs of one line are at most, and the gap
/// between them.
constexpr double sameLineTolerance = 0.7;
constexpr double widestGapInBox = 1.5;
/// As a part of the font size, how far apart two lines that begin at one margin begin at most, as the file's numbers
/// round them.
constexpr double sameStart = 0.1;
/// As a part of the font size, how far apart two glyphs that touch stand at most, as the file's numbers round them.
constexpr double touchingGlyphs = 0.02;
/// How far TeX sets what follows a script after it at most, where no space stands there: half a point, a twentieth of
/// the text's size, here up to a tenth.
constexpr double spaceAfterScript = 0.1;

/// As a part of the size of a glyph's text, how far above or below the foot of its box a rule under it stands at most.
constexpr double ruleUnderGlyph = 0.5;

/// Typographic signs get their plain forms; other characters have none.
std::string_view plainSign(char32_t character) {
    switch (character) {
    case 1: // Some producers mark a hyphen at the end of a line with one of these two.
    case 2:
    case U'\u00AD':
    case U'\u2010':
    case U'\u2011':
    case U'–':
    case U'—':
    case U'•':
    case U'‣':
        return "-";
    case U'…':
        return "...";
    case U'‘':
    case U'’':
        return "'";
    case U'“':
    case U'”':
        return "\"";
    case '\t':
    case '\r':
        return " ";
    }
    return {};
}

/// Whether the character shows nothing: a control character, or a mark of direction, which tells only how to show the
/// text.
bool isControl(char32_t character) {
    const bool direction = character == U'\u061C' || character == U'\u200E' || character == U'\u200F' ||
                           (character >= U'\u202A' && character <= U'\u202E') ||
                           (character >= U'\u2066' && character <= U'\u2069');
    return character < ' ' || (character >= 0x7F && character < 0xA0) || direction;
}

/// Of ASCII, the Latin letters alone.
bool isLetter(char32_t character) {
    return character < 0x80 ? (character | 0x20) >= 'a' && (character | 0x20) <= 'z'
                            : u_isalpha(static_cast<UChar32>(character));
}

bool isSoftHyphen(char32_t character) {
    return character == 1 || character == 2 || character == U'\u00AD';
}

/// Whether it is one of the shapes that an Arabic letter takes in its word, a ligature of letters, or a Hebrew letter
/// in a form of its own (wide, alternative, or with its point): files whose fonts name their glyphs by such forms give
/// them as text, where a reader searches and hears the letters.
bool isPresentationForm(char32_t character) {
    return (character >= U'\uFB1D' && character <= U'\uFDFF') || (character >= U'\uFE70' && character <= U'\uFEFE');
}

/// Appends the letters that a presentation form shows, as its compatibility mapping composed again gives them: a
/// ligature's in the order in which they are read, a letter with its hamza as one. The form of a vowel sign shown
/// alone, which the mapping puts after a space, is the sign alone. Returns how many characters it appended.
std::uint32_t appendLettersOf(std::string& text, char32_t form) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* compatibility = unorm2_getNFKCInstance(&status);
    UChar shown[2];
    int32_t shownLength = 0;
    U16_APPEND_UNSAFE(shown, shownLength, static_cast<UChar32>(form));
    UChar letters[32];
    const int32_t length =
        U_SUCCESS(status) ? unorm2_normalize(compatibility, shown, shownLength, letters, std::ssize(letters), &status)
                          : 0;
    if (U_FAILURE(status) || length <= 0) {
        appendUtf8(text, form);
        return 1;
    }
    std::uint32_t appended = 0;
    for (int32_t at = 0; at < length;) {
        UChar32 letter = 0;
        U16_NEXT(letters, at, length, letter);
        if (letter == ' ' && appended == 0)
            continue;
        appendUtf8(text, static_cast<char32_t>(letter));
        ++appended;
    }
    return appended;
}

/// The sign am that a nikhahit and the vowel sign aa after it draw in Thai, or a niggahita and aa in Lao: a font draws
/// the sign as those two glyphs, the tone mark over its consonant between them, and a text map may give each glyph's
/// own letter, where a reader searches and hears the sign. None for another pair.
char32_t signAmOf(char32_t nikhahit, char32_t aa) {
    if (nikhahit == U'\u0E4D' && aa == U'\u0E32')
        return U'\u0E33';
    return nikhahit == U'\u0ECD' && aa == U'\u0EB2' ? U'\u0EB3' : 0;
}

/// A Thai or Lao tone mark, which stands over its consonant's other signs.
bool isToneMark(char32_t character) {
    return (character >= U'\u0E48' && character <= U'\u0E4B') || (character >= U'\u0EC8' && character <= U'\u0ECB');
}

PdfBox::End endOf(char32_t last, char32_t beforeLast) {
    if (!u_isalpha(static_cast<UChar32>(beforeLast)))
        return PdfBox::End::Plain;
    if (isSoftHyphen(last))
        return PdfBox::End::SoftHyphen;
    const bool hyphen = last == '-' || last == U'\u2010' || last == U'\u2011';
    return hyphen ? PdfBox::End::Hyphen : PdfBox::End::Plain;
}

/// The foot that most of these letters share, as far apart as their rounding, of letters at most that tall.
double commonFootOf(std::vector<double>& feet, double height) {
    const double tolerance = height / 50;
    // Most of the rest stand on one baseline, where more than half of the letters share a foot, found in two passes.
    double candidate = feet.front();
    std::size_t votes = 0;
    for (const double foot : feet) {
        if (votes == 0)
            candidate = foot;
        votes = votes == 0 || std::abs(foot - candidate) <= tolerance ? votes + 1 : votes - 1;
    }
    const auto sharing =
        std::ranges::count_if(feet, [&](double foot) { return std::abs(foot - candidate) <= tolerance; });
    if (2 * static_cast<std::size_t>(sharing) > feet.size())
        return candidate;
    std::ranges::sort(feet);
    double common = feet.back();
    std::size_t most = 0;
    for (std::size_t first = 0, end = 0; first < feet.size(); ++first) {
        while (end < feet.size() && feet[end] - feet[first] <= tolerance)
            ++end;
        if (end - first > most) {
            most = end - first;
            common = feet[first];
        }
    }
    return common;
}

/// Without spaces at its ends or next to each other. It has no words when the run shows nothing.
PdfBox boxOf(const std::vector<platform::PdfCharacter>& run) {
    PdfBox box;
    // Most runs are of ASCII, a byte for each character, with a word after each space.
    box.text.reserve(run.size());
    box.words.reserve(1 + static_cast<std::size_t>(std::ranges::count(run, U' ', &platform::PdfCharacter::code)));
    // Of its letters alone, without their marks.
    std::optional<PdfRect> letters;
    // Of all its glyphs, while each of them is known: the top and the bottom.
    std::optional<std::pair<double, double>> ink;
    bool inked = true;
    // The feet of its letters, once they stand on more than one: most runs stand on one, which needs no room.
    thread_local std::vector<double> footRoom;
    std::vector<double>& feet = footRoom;
    feet.clear();
    double firstFoot = 0;
    std::size_t onFirstFoot = 0;
    bool oneFoot = true;
    bool inWord = false;
    // Of the word being read: whether a font of mathematics draws some of it, and another font a letter of it.
    bool mathematicsInWord = false;
    bool textLetterInWord = false;
    // Of those that it shows, and a space for one between them.
    char32_t last = 0;
    char32_t beforeLast = 0;
    bool spaceAfterLast = false;
    bool boldSoFar = true;
    // A nikhahit of the word, with only tone marks after it, and where its text begins.
    char32_t nikhahit = 0;
    std::size_t nikhahitAt = 0;
    for (const platform::PdfCharacter& character : run) {
        const PdfRect& rect = character.box;
        // Most characters are shown as they are, and need no text of their own: the printable ones of ASCII always.
        const bool printable = character.code > ' ' && character.code < 0x7F;
        const std::string_view sign = printable ? std::string_view() : plainSign(character.code);
        const bool shown = printable || !sign.empty() || (character.code != ' ' && !isControl(character.code));
        if (sign == " " || character.code == ' ') {
            inWord = false;
            spaceAfterLast = !box.words.empty();
        }
        if (!shown || sign == " " || !std::isfinite(rect.width() + rect.height()))
            continue;
        if (character.block >= 0) {
            box.lastBlock = character.block;
            if (box.firstBlock < 0)
                box.firstBlock = character.block;
        }
        if (box.words.empty()) {
            box.rect = rect;
            box.bulleted = isListBullet(character.code);
        } else if (!inWord) {
            box.text += ' ';
            ++box.length;
        }
        if (!inWord) {
            box.words.push_back({box.length, static_cast<float>(rect.left), static_cast<float>(rect.right)});
            mathematicsInWord = textLetterInWord = false;
            nikhahit = 0;
        }
        inWord = true;

        PdfBox::Word& word = box.words.back();
        mathematicsInWord = mathematicsInWord || character.mathematical;
        textLetterInWord = textLetterInWord || (!character.mathematical && isLetter(character.code));
        word.mathematical = mathematicsInWord && !textLetterInWord;
        word.spread +=
            static_cast<float>(std::max(0.0, rect.left - word.right) + std::max(0.0, word.left - rect.right));
        word.left = std::min(word.left, static_cast<float>(rect.left));
        word.right = std::max(word.right, static_cast<float>(rect.right));
        box.rect = enclosing(box.rect, rect);
        inked = inked && character.inked();
        if (inked) {
            const double top = rect.top + character.inkBelowTopPoints();
            const double bottom = rect.bottom - character.inkAboveBottomPoints();
            ink = ink ? std::pair(std::min(ink->first, top), std::max(ink->second, bottom)) : std::pair(top, bottom);
        }
        if (character.code < 0x300 || (U_GET_GC_MASK(static_cast<UChar32>(character.code)) & U_GC_M_MASK) == 0) {
            letters = letters ? enclosing(*letters, rect) : rect;
            if (oneFoot && (onFirstFoot == 0 || rect.bottom == firstFoot)) {
                firstFoot = rect.bottom;
                ++onFirstFoot;
            } else {
                if (oneFoot)
                    feet.assign(onFirstFoot, firstFoot);
                oneFoot = false;
                feet.push_back(rect.bottom);
            }
        }
        // The plain forms are ASCII, a character each.
        if (!sign.empty()) {
            box.text += sign;
            box.length += static_cast<std::uint32_t>(sign.size());
        } else if (character.code < 0x80) {
            box.text += static_cast<char>(character.code);
            ++box.length;
        } else if (isPresentationForm(character.code)) {
            box.length += appendLettersOf(box.text, character.code);
        } else if (const char32_t am = signAmOf(nikhahit, character.code)) {
            // In the nikhahit's stead, after the tone mark, as Unicode orders them.
            box.text.erase(nikhahitAt, U8_LENGTH(nikhahit));
            appendUtf8(box.text, am);
        } else {
            const std::size_t end = box.text.size();
            appendUtf8(box.text, character.code);
            box.length += utf8_bytePositionToCharacterPosition(std::string_view(box.text).substr(end));
        }
        if (character.code == U'\u0E4D' || character.code == U'\u0ECD') {
            nikhahit = character.code;
            nikhahitAt = box.text.size() - U8_LENGTH(nikhahit);
        } else if (nikhahit != 0 && !isToneMark(character.code)) {
            nikhahit = 0;
        }
        boldSoFar = boldSoFar && character.bold;
        if (boldSoFar)
            box.boldLength = box.length;
        beforeLast = spaceAfterLast ? U' ' : last;
        last = character.code;
        spaceAfterLast = false;
    }
    box.end = endOf(last, beforeLast);
    if (letters) {
        box.marksAbove = static_cast<float>(letters->top - box.rect.top);
        box.marksBelow = static_cast<float>(box.rect.bottom - letters->bottom);
        const double foot = oneFoot ? firstFoot : commonFootOf(feet, letters->height());
        box.commonFootAbove = static_cast<float>(box.rect.bottom - foot);
    }
    if (inked && ink) {
        box.inked = true;
        box.inkBelowTop = static_cast<float>(ink->first - box.rect.top);
        box.inkAboveBottom = static_cast<float>(box.rect.bottom - ink->second);
    }
    return box;
}

/// Level with it and close after its end, running the same way. Small print sets its lines closer than the tolerance: a
/// run that lies mostly below the line is taken for the next line where it begins back within the line, as a next line
/// does at its margin. So is one whose letters stand on the line below, as the next line's do where a word of it in a
/// fallback font reaches up into the line.
bool continuesLine(const PdfBox& box, const PdfBox& next) {
    // A line that runs another way, as a running head that stands upright beside a text turned a quarter does, is none
    // of its runs, however near its end it begins.
    if (box.rotation != next.rotation)
        return false;
    const PdfRect line = inLineFrame(box.rect, box.rotation);
    const PdfRect rect = inLineFrame(next.rect, next.rotation);
    const double size = std::max(box.fontSize, next.fontSize);
    const double tolerance = sameLineTolerance * size;
    const bool level = std::abs(rect.bottom - line.bottom) <= tolerance || std::abs(rect.top - line.top) <= tolerance;
    const double overlap = std::min(line.bottom, rect.bottom) - std::max(line.top, rect.top);
    const bool beside = (overlap > std::min(line.height(), rect.height()) / 2 && !standsOnLineBelow(box, next)) ||
                        rect.left > line.right - tolerance;
    return level && beside && rect.left < line.right + widestGapInBox * size;
}

/// Of most of its words.
double fontSizeOf(const PdfLine& line) {
    thread_local std::vector<double> sizes;
    sizes.clear();
    for (const PdfLineWord& word : line.words)
        sizes.push_back(word.fontSize);
    if (sizes.empty())
        return 0;
    const auto middle = sizes.begin() + std::ssize(sizes) / 2;
    std::ranges::nth_element(sizes, middle);
    return *middle;
}

/// Whether one of the level rules, sorted from the top, stands right under the glyph's box of text of that size and
/// across its middle, as a fraction's bar under its numerator.
bool standsOnRule(std::span<const PdfRect> rules, const PdfRect& glyph, double size) {
    const double middle = (glyph.left + glyph.right) / 2;
    for (auto rule = std::ranges::lower_bound(rules, glyph.bottom - ruleUnderGlyph * size, {}, &PdfRect::top);
         rule != rules.end() && rule->top <= glyph.bottom + ruleUnderGlyph * size; ++rule) {
        if (rule->left <= middle && rule->right >= middle)
            return true;
    }
    return false;
}

/// Whether the character may end what a formula raises an exponent after: a letter, or a closing bracket, as of
/// (x + y)^n.
bool endsFactor(UChar32 code) {
    return u_isalpha(code) || u_charType(code) == U_END_PUNCTUATION;
}

/// Whether the last glyph of a level run is a script raised after a letter or a closing bracket, told by the boxes of
/// the two, whose heights go with their sizes.
bool endsRaised(const std::vector<platform::PdfCharacter>& run) {
    const auto last = std::ranges::find_if_not(run.rbegin(), run.rend(), isMark, &platform::PdfCharacter::code);
    if (last == run.rend())
        return false;
    const auto letter = std::find_if_not(
        last + 1, run.rend(), [](const platform::PdfCharacter& character) { return isMark(character.code); });
    return letter != run.rend() && endsFactor(static_cast<UChar32>(letter->code)) &&
           raisedAsScript(letter->box.height(), letter->box.bottom, last->box.height(), last->box.bottom);
}

/// Whether the text of `left` to `right` stands centred under the numerator that ends the box, before the slash that
/// it is read with, its foot less than one and a half of the numerator's size below, where the page's lines part the
/// two, as the rows of a brace's cases do.
bool centredUnderNumerator(const PdfBox& box, const PdfBox& run, double left, double right) {
    if (box.rotation != 0 || run.rotation != 0 || box.rightToLeft || run.rightToLeft || !box.text.ends_with('/'))
        return false;
    const PdfBox::Word& numerator = box.words.back();
    const double size = box.fontSize;
    const double drop = (run.rect.bottom - run.commonFootAbove) - (box.rect.bottom - box.commonFootAbove);
    return std::abs((left + right) - (numerator.left + numerator.right)) / 2 <= sameStart * size && drop > 0 &&
           drop < 1.5 * size;
}

/// Whether the run is a fraction's denominator alone under the numerator that ends the box.
bool hangsUnderNumerator(const PdfBox& box, const PdfBox& run) {
    return centredUnderNumerator(box, run, run.rect.left, run.rect.right);
}

/// The first glyph of a run: the size of its text, and where its box's foot stands.
struct FirstGlyph {
    double size;
    double foot;
};

/// Two runs of a line of a script written without spaces, as runs of two sizes are, go on without one: the first word
/// of the second goes on with the last of the first. So does a script raised after the first's last letter, that the
/// page's lines took for a line of its own, as TeX's prime or exponent in a formula beside a tall bracket or in small
/// print, where the second's first glyph, `script`, may be one.
void append(PdfBox& box, const PdfBox& more, std::optional<FirstGlyph> script = std::nullopt) {
    if (box.firstBlock < 0)
        box.firstBlock = more.firstBlock;
    if (more.lastBlock >= 0)
        box.lastBlock = more.lastBlock;
    auto end = static_cast<std::int32_t>(box.text.size());
    UChar32 last = 0;
    U8_PREV(box.text.data(), 0, end, last);
    std::int32_t start = 0;
    UChar32 next = 0;
    U8_NEXT(more.text.data(), start, static_cast<std::int32_t>(more.text.size()), next);
    // A letter or a digit of the second that touches a letter of the first goes on in its word, as a script that
    // LuaTeX sets right after the letter before it in a run of its own; a digit that touches a digit may stand in
    // another row, as an integral's bounds beside it, and tells nothing.
    const bool level = box.rotation == 0 && more.rotation == 0 && !box.rightToLeft && !more.rightToLeft;
    const double gap = more.words.front().left - box.words.back().right;
    const bool touches = level && u_isalpha(last) && u_isalnum(next) &&
                         std::abs(gap) <= touchingGlyphs * std::max(box.fontSize, more.fontSize);
    // The gap before a script is measured from the ink of its letter, past which TeX sets it.
    const bool scriptRun =
        level && script &&
        raisedAsScript(box.fontSize, box.rect.bottom - box.commonFootAbove, script->size, script->foot);
    const bool raised = scriptRun && endsFactor(last) && gap > -touchingGlyphs * box.fontSize &&
                        gap - box.inkPastEnd <= widestGapBeforeScript(static_cast<char32_t>(next)) * box.fontSize;
    // A factor in the print of the text right after an exponent is the next one, x^{n−k}y^k, however close.
    const bool nextFactor = box.endsInExponent &&
                            beginsFactorAfterScript(static_cast<char32_t>(last), static_cast<char32_t>(next)) &&
                            more.fontSize > scriptSize * box.fontSize;
    // And so does what TeX sets right after such a prime, by no more than the little space after a script, and right
    // after such a script or one raised after a space ("the ¹⁴C isotope"), by that space alone: measured in the size
    // of the text that the script is raised in, as a real space after it is as wide as that text's.
    const bool afterScript =
        level && gap > -touchingGlyphs * box.fontSize &&
        ((isPrime(static_cast<char32_t>(last)) && gap < narrowestWordSpace * box.fontSize) ||
         (box.endsRaised && !nextFactor && gap < spaceAfterScript * std::max(box.fontSize, more.fontSize)));
    // A fraction's denominator, which begins back under its numerator, goes on after the slash that it is read with.
    const bool overBar = level && last == '/' && gap < 0;
    const bool joins = last > 0 && next > 0 &&
                       (touches || raised || afterScript || overBar ||
                        joinsWithoutSpace(static_cast<char32_t>(last), static_cast<char32_t>(next)));
    const std::uint32_t space = joins ? 0 : 1;
    if (box.boldLength == box.length && more.boldLength > 0)
        box.boldLength += space + more.boldLength;
    if (!joins)
        box.text += ' ';
    box.text += more.text;
    for (PdfBox::Word word : more.words) {
        if (joins && word.offset == 0) {
            box.words.back().left = std::min(box.words.back().left, word.left);
            box.words.back().right = std::max(box.words.back().right, word.right);
            box.words.back().mathematical = box.words.back().mathematical && word.mathematical;
            continue;
        }
        word.offset += box.length + space;
        box.words.push_back(word);
    }
    // That of the longer part.
    const double foot =
        more.length > box.length ? more.rect.bottom - more.commonFootAbove : box.rect.bottom - box.commonFootAbove;
    box.length += space + more.length;
    const PdfRect letters{box.rect.left, std::min(box.rect.top + box.marksAbove, more.rect.top + more.marksAbove),
                          box.rect.right,
                          std::max(box.rect.bottom - box.marksBelow, more.rect.bottom - more.marksBelow)};
    const double inkTop = std::min(box.rect.top + box.inkBelowTop, more.rect.top + more.inkBelowTop);
    const double inkBottom = std::max(box.rect.bottom - box.inkAboveBottom, more.rect.bottom - more.inkAboveBottom);
    box.rect = enclosing(box.rect, more.rect);
    box.inked = box.inked && more.inked;
    box.inkBelowTop = box.inked ? static_cast<float>(inkTop - box.rect.top) : 0;
    box.inkAboveBottom = box.inked ? static_cast<float>(box.rect.bottom - inkBottom) : 0;
    box.marksAbove = static_cast<float>(letters.top - box.rect.top);
    box.marksBelow = static_cast<float>(box.rect.bottom - letters.bottom);
    box.commonFootAbove = static_cast<float>(box.rect.bottom - foot);
    box.fontSize = std::max(box.fontSize, more.fontSize);
    box.oneBaseline = box.oneBaseline && more.oneBaseline;
    box.end = more.end;
    box.spaceDrawnAtEnd = more.spaceDrawnAtEnd;
    box.spaceGivenAtEnd = more.spaceGivenAtEnd;
    box.endsInAnotherFont = more.endsInAnotherFont;
    box.inkPastEnd = more.inkPastEnd;
    // An exponent right after its letter; what the script's line took after it, as a bracket set large after an
    // exponent, ends none.
    UChar32 moreEnd = 0;
    if (auto endAt = static_cast<std::int32_t>(more.text.size()); endAt > 0)
        U8_PREV(more.text.data(), 0, endAt, moreEnd);
    box.endsInExponent = more.endsInExponent || (scriptRun && more.words.size() == 1 && raised && u_isalnum(moreEnd));
    // A script after a letter, or one set apart from what stands before it, as a mass number before its element.
    box.endsRaised = more.endsRaised || (scriptRun && more.words.size() == 1 &&
                                         (raised || (!joins && gap >= narrowestWordSpace * box.fontSize)));
}

/// Whether a space given for no glyph stands at the end of the box's line where it is read to, on its line: within a
/// font size of it, as the pen stands where the last glyph's advance ends, which a letter such as yeh barree reaches
/// past, and on its baseline, below the middle of its box, as Nastaliq's boxes reach into the band of the line below,
/// or a little above it, where a font reaches further below its baseline than above, as Noto Serif Myanmar does. The
/// spaces are sorted from the page's top. Where the line's text ends with a phrase of the other direction, as a Hebrew
/// line's with English words, the layout gives the space after that phrase's last letter, which stands within the
/// line, at the far end of that letter in its own direction: the line's end holds the phrase's first word.
bool givesSpaceAtEnd(std::span<const PdfRect> spaces, const PdfBox& box,
                     const std::vector<platform::PdfCharacter>& run) {
    if (box.rotation != 0)
        return false;
    const double end = box.rightToLeft ? box.rect.left : box.rect.right;
    double phraseEnd = end;
    const auto lastLetter = std::ranges::find_if(run.rbegin(), run.rend(), [](const platform::PdfCharacter& c) {
        return strongDirectionOf(c.code) != Strong::None;
    });
    if (lastLetter != run.rend() && (strongDirectionOf(lastLetter->code) == Strong::RightToLeft) != box.rightToLeft)
        phraseEnd = box.rightToLeft ? lastLetter->box.right : lastLetter->box.left;
    const double highest = box.rect.middle() - box.fontSize / 8;
    for (auto space = std::ranges::lower_bound(spaces, highest, {}, &PdfRect::top);
         space != spaces.end() && space->top <= box.rect.bottom; ++space) {
        if (std::abs(space->left - end) <= box.fontSize || std::abs(space->left - phraseEnd) <= box.fontSize)
            return true;
    }
    return false;
}

/// Whether another font draws the last character than the one before it, or the first of the quotation marks and
/// stops that end the run: a fallback font may draw a quotation mark and the stop after it among Georgian letters,
/// the stop in the font of the mark before it. A bracket ends the scan, as it closes a phrase that a font of its own
/// may draw, brackets and all.
bool endsInAnotherFont(const std::vector<platform::PdfCharacter>& run) {
    if (run.empty())
        return false;
    if (run.back().inAnotherFont)
        return true;
    for (auto at = run.rbegin(); at != run.rend(); ++at) {
        const std::int8_t type = u_charType(static_cast<UChar32>(at->code));
        if (type != U_OTHER_PUNCTUATION && type != U_INITIAL_PUNCTUATION && type != U_FINAL_PUNCTUATION)
            return false;
        if (at->inAnotherFont)
            return true;
    }
    return false;
}

/// Whether the line reads from the left, holds a left-to-right letter, and the layout gives the space at which it
/// broke it, for no glyph, at its right end: a line's closing space takes its paragraph's direction (Unicode's rule
/// L1), so the line stands in a paragraph that reads from the left as a whole, as Pango sets one whose first strong
/// letter is Latin, though the lines under it hold right-to-left words alone. In a paragraph read from the right the
/// space stands at the line's left end.
bool breaksAtItsRightEnd(const PdfBox& box) {
    if (box.rightToLeft || box.rotation != 0 || !box.spaceGivenAtEnd || box.spaceDrawnAtEnd)
        return false;
    for (std::int32_t at = 0; at < static_cast<std::int32_t>(box.text.size());) {
        UChar32 code = 0;
        U8_NEXT(box.text.data(), at, static_cast<std::int32_t>(box.text.size()), code);
        if (code >= 0 && strongDirectionOf(static_cast<char32_t>(code)) == Strong::LeftToRight)
            return true;
    }
    return false;
}

/// The lines under the first of a paragraph that reads from the left as a whole, each a run of right-to-left words
/// read from the right, go on from the left, set from the left as that first line is, down to the paragraph's last
/// line: the layout gives the space at which it broke each line above that within the paragraph, and none after it.
void readOnFromTheLeft(std::vector<PdfBox>& boxes) {
    for (std::size_t at = 0; at < boxes.size(); ++at) {
        if (!boxes[at].beginsFromTheLeft && !breaksAtItsRightEnd(boxes[at]))
            continue;
        for (std::size_t under = at + 1; under < boxes.size(); ++under) {
            const PdfBox& above = boxes[under - 1];
            PdfBox& box = boxes[under];
            if (!box.rightToLeft || box.rotation != 0 || !above.spaceGivenAtEnd || above.spaceDrawnAtEnd)
                break;
            box.rightToLeft = false;
        }
    }
}

} // namespace

PdfRect enclosing(const PdfRect& a, const PdfRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

PdfRect inLineFrame(const PdfRect& rect, int rotation) {
    switch (rotation & 3) {
    case 1:
        return {rect.top, -rect.right, rect.bottom, -rect.left};
    case 2:
        return {-rect.right, -rect.bottom, -rect.left, -rect.top};
    case 3:
        return {-rect.bottom, rect.left, -rect.top, rect.right};
    default:
        return rect;
    }
}

std::string PdfPage::textOf(const PdfParagraph& paragraph) const {
    std::string text;
    for (std::size_t box = paragraph.firstBox; box < paragraph.endBox; ++box) {
        const PdfBox& shown = boxes[box];
        if (box == paragraph.firstBox || !boxes[box - 1].joinsNext)
            text += ' ';
        text.append(shown.text, 0, shown.text.size() - (shown.cut ? 1 : 0));
    }
    return text;
}

std::vector<PdfParagraphPart> partsOf(const std::vector<PdfPage>& pages, std::size_t page,
                                      const PdfParagraph& paragraph) {
    std::vector<PdfParagraphPart> parts{{page, &paragraph}};
    // A part that goes on over a page's end stands among the first paragraphs of the next page, under its heads.
    for (std::size_t next = page + 1; next < pages.size(); ++next) {
        const auto part = std::ranges::find_if(pages[next].paragraphs, [&](const PdfParagraph& candidate) {
            return candidate.continued && candidate.number == paragraph.number;
        });
        if (part == pages[next].paragraphs.end())
            break;
        parts.push_back({next, &*part});
    }
    return parts;
}

std::string textOf(const std::vector<PdfPage>& pages, std::span<const PdfParagraphPart> parts) {
    std::string text;
    const PdfBox* last = nullptr;
    for (const auto& [page, paragraph] : parts) {
        std::string more = pages[page].textOf(*paragraph);
        if (last && last->joinsNext && !more.empty())
            more.erase(0, 1);
        text += more;
        if (paragraph->endBox > paragraph->firstBox)
            last = &pages[page].boxes[paragraph->endBox - 1];
    }
    return text;
}

void placeBoxes(std::vector<PdfPage>& pages) {
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (const PdfParagraph& paragraph : pages[page].paragraphs) {
            if (paragraph.continued)
                continue;
            std::uint32_t length = 0;
            const PdfBox* previous = nullptr;
            for (const auto& [on, part] : partsOf(pages, page, paragraph)) {
                for (std::size_t box = part->firstBox; box < part->endBox; ++box) {
                    PdfBox& placed = pages[on].boxes[box];
                    placed.paragraphOffset = length + (previous && previous->joinsNext ? 0 : 1);
                    length = placed.paragraphOffset + placed.lengthInParagraph();
                    previous = &placed;
                }
            }
        }
    }
}

struct PdfPageBuilder::Frame {
    PdfTurn turn;
    PdfSkew skew;

    /// Turns the boxes of the page from its own frame to where the page shows them.
    void show(std::vector<PdfBox>& boxes) const {
        if (skew)
            skew.restore(boxes);
        if (turn)
            turn.restore(boxes);
    }
};

PdfPageBuilder::PdfPageBuilder() = default;
PdfPageBuilder::~PdfPageBuilder() = default;

void PdfPageBuilder::add(int index, platform::PdfPageText text) {
    Frame& frame = frames_.emplace_back();
    pages_.push_back(read(index, std::move(text), frame));
}

std::vector<PdfPage> PdfPageBuilder::finish() {
    continueOverPageBreaks(pages_);
    for (std::size_t page = 0; page < pages_.size(); ++page)
        frames_[page].show(pages_[page].boxes);
    frames_.clear();
    return std::exchange(pages_, {});
}

PdfPage PdfPageBuilder::build(int index, platform::PdfPageText text) {
    Frame frame;
    PdfPage page = read(index, std::move(text), frame);
    frame.show(page.boxes);
    return page;
}

PdfPage PdfPageBuilder::read(int index, platform::PdfPageText text, Frame& frame) {
    PdfPage page{index, text.width, text.height, text.label.empty() ? std::to_string(index + 1) : text.label};
    dropRedrawn(text.words);
    frame.turn = PdfTurn::of(text);
    if (frame.turn)
        frame.turn.level(text);
    frame.skew = PdfSkew::of(text);
    if (frame.skew)
        frame.skew.level(text);
    unseenSpaces_ = std::move(text.unseenSpaces);
    std::ranges::sort(unseenSpaces_, {}, &PdfRect::top);
    readOverlines(text.words, text.rules, text.textlessInk);
    readFractionsInText(text.words, text.rules, text.spaces);
    levelRules_.clear();
    std::ranges::copy_if(text.rules, std::back_inserter(levelRules_),
                         [](const PdfRect& rule) { return rule.width() > rule.height(); });
    std::ranges::sort(levelRules_, {}, &PdfRect::top);
    std::vector<PdfLine> lines = linesOf(std::move(text.words), std::move(text.spaces), std::move(text.textless),
                                         std::move(text.advances), std::move(text.textlessInk));
    placeListMarkers(lines, text.dots);
    markBreaksOpenedOnPage(lines, run_);
    // A box for each line at most.
    page.boxes.reserve(lines.size());
    for (const PdfLine& line : lines) {
        bool rightToLeft = false;
        readingOrder(line, run_, &rightToLeft);
        addRun(page, run_, line, rightToLeft);
    }
    readOnFromTheLeft(page.boxes);
    moveColumnNotesAfterTheText(page.boxes);
    page.phrasesBrokenAtSpaces = breaksPhrasesOnlyAtSpaces(page.boxes);
    page.hangulBrokenAtSpaces = breaksHangulOnlyAtSpaces(page.boxes);
    markPhraseEndsAtSpaces(page.boxes);
    page.breakSpacesGiven = std::ranges::any_of(page.boxes, &PdfBox::spaceGivenAtEnd);
    const PdfParagraphStarts found = paragraphStarts(page.boxes, page.phrasesBrokenAtSpaces);
    const std::vector<bool>& starts = found.starts;
    page.linesBeginRagged = found.linesBeginRagged;
    page.paragraphs.push_back({paragraphCount_++, 0, 0});
    for (std::size_t box = 0; box < page.boxes.size(); ++box) {
        if (starts[box] && box > 0)
            page.paragraphs.push_back({paragraphCount_++, box, box});
        page.paragraphs.back().endBox = box + 1;
    }
    platform::CharacterRooms& characterRooms = platform::CharacterRooms::ofThread();
    LineWordRooms& wordRooms = LineWordRooms::ofThread();
    for (PdfLine& line : lines) {
        for (PdfLineWord& word : line.words)
            characterRooms.give(std::move(word.characters));
        wordRooms.give(std::move(line.words));
    }
    return page;
}

void PdfPageBuilder::addRun(PdfPage& page, const std::vector<platform::PdfCharacter>& run, const PdfLine& line,
                            bool rightToLeft) {
    PdfBox box = boxOf(run);
    box.rightToLeft = rightToLeft;
    box.oneBaseline = line.oneBaseline;
    if (box.words.empty())
        return;
    box.fontSize = fontSizeOf(line);
    box.rotation = static_cast<std::uint8_t>((line.words.empty() ? 0 : line.words.front().rotation) & 3);
    box.spaceDrawnAtEnd = line.spaceDrawnAtEnd;
    box.spaceGivenAtEnd = givesSpaceAtEnd(unseenSpaces_, box, run);
    box.endsInAnotherFont = endsInAnotherFont(run);
    box.inkPastEnd = static_cast<float>(run.back().inkPastEndPoints());
    box.endsRaised = endsRaised(run);
    box.endsInExponent = box.endsRaised;
    box.beginsFromTheLeft = line.beginsFromTheLeft;
    box.withinDelimiters = line.withinDelimiters;
    // The run's first glyph, where it begins the line's first word, that may be a script: but for a fraction's
    // numerator, which stands raised after a letter as a script does, but on its bar.
    std::optional<FirstGlyph> script;
    if (!line.words.empty() && !line.words.front().characters.empty() &&
        line.words.front().characters.front().box == run.front().box &&
        !standsOnRule(levelRules_, run.front().box, line.words.front().fontSize))
        script = FirstGlyph{line.words.front().fontSize, run.front().box.bottom};
    if (!page.boxes.empty() && line.goesOnFromLineBefore) {
        page.boxes.back().displayed = page.boxes.back().displayed || !line.inText;
        return append(page.boxes.back(), box, script);
    }
    // A note over the relation that the run begins with is read before the relation, as the step's first words.
    if (!page.boxes.empty() && (continuesLine(page.boxes.back(), box) || isNoteOverRelation(page.boxes.back(), box) ||
                                hangsUnderNumerator(page.boxes.back(), box)))
        return append(page.boxes.back(), box, script);
    box.number = ++boxCount_;
    page.boxes.push_back(std::move(box));
}

bool beginsUnderNumerator(const PdfBox& box, const PdfBox& next) {
    return !next.words.empty() && centredUnderNumerator(box, next, next.words.front().left, next.words.front().right);
}

bool standsOnLineBelow(const PdfBox& box, const PdfBox& run) {
    if (box.rotation != 0 || run.rotation != 0)
        return false;
    const auto foot = [](const PdfBox& of) { return of.rect.bottom - of.commonFootAbove; };
    const double size = std::max(box.fontSize, run.fontSize);
    const bool atMargin = box.rightToLeft ? std::abs(run.rect.right - box.rect.right) <= sameStart * size
                                          : std::abs(run.rect.left - box.rect.left) <= sameStart * size;
    return atMargin && foot(run) - foot(box) > size;
}

} // namespace ust
