#include "office/pdf_words.h"

#include "foundation/utf8.h"
#include "office/letter_direction.h"
#include "office/pdf_formula_words.h"
#include "office/pdf_page.h"
#include "office/pdf_spaceless.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace ust {
namespace {

using platform::PdfRect;

/// As fractions of the font size. How much wider than the line's usual gap between two letters a gap between words is.
constexpr double wordGap = 0.12;
/// The widest usual gap between letters: on a line whose letters are set further apart still, a wider gap parts
/// words.
constexpr double widestLetterGap = 0.5;
/// A line whose usual gap between letters is wider has its letters spaced out. Poppler's own spaces, which it puts
/// between its letters there, do not count; it may also take a few letters together, as if the gaps between them were
/// none.
constexpr double trackedGap = 0.1;
/// On such a line, how many times wider than the widest gap between letters the narrowest gap between words is, how
/// many gaps between letters there are at least, and how wide they are at most.
constexpr double spacedWordGap = 1.8;
constexpr std::size_t fewestSpacedLetters = 5;
constexpr double widestSpacedLetterGapInFont = 0.5;
/// There, the widest gap between letters is at most this many times the narrowest.
constexpr double evenSpacedLetters = 1.3;
/// How wide the gaps between the evenly spaced letters of a word alone on its line are at most, in its font size.
constexpr double widestGapInSpacedWord = 1.5;
/// On a line whose file draws its spaces, how wide a gap where it draws none is at least that parts words, as a part
/// of the line's usual space.
constexpr double undrawnSpace = 0.5;
/// How far apart, in the font's size, the gaps that a typesetter stretches alike on a line stand at most, as the boxes
/// of the clusters beside them, with their marks, stand a little off their advances.
constexpr double evenStretch = 0.04;
/// The widest word space of a font, as a part of its size, as the font gives it, not stretched.
constexpr double widestWordSpace = 0.5;
/// A typesetter's dictionary may find a word's end where Unicode's line breaking finds none, or find none where it
/// does: for each place where they differ, how many others at least where they agree.
constexpr std::size_t dictionariesDiffer = 3;
/// Two words of one size differ by at most this part of it.
constexpr double sameSize = 0.05;
/// On a line of Chinese or Japanese, how wide a gap between one of its letters and a letter of another script is at
/// least, in the font's size, that parts them where the file draws no space: as wide as an ideograph.
constexpr double fullWidth = 1.0;

/// As a part of the line's narrowest space between two words of Arabic script, how wide a gap after a letter that
/// joins none after it is at least that parts words.
constexpr double pieceGap = 0.8;

/// As parts of the font size. How far apart two letters of Arabic script that join stand at most, as the widths that
/// the file gives their glyphs round the places where it draws them.
constexpr double joinedLetters = 0.02;
/// How far apart the spaces of a line that TeX sets alike stand at most, as those widths round them.
constexpr double evenSpaces = 0.01;

/// As a part of the size of the text after it, how far above that text's foot a note's number stands at least.
constexpr double raisedNumber = 0.2;

/// As Unicode's letters and digits, told without a call for those of ASCII.
bool isLetterOrDigit(char32_t character) {
    if (character < 0x80)
        return (character >= '0' && character <= '9') || ((character | 0x20) >= 'a' && (character | 0x20) <= 'z');
    return u_isalnum(static_cast<UChar32>(character));
}

/// Whether the character is a stop, a comma or another sign of punctuation that neither opens nor closes a phrase.
bool isStop(char32_t character) {
    return u_charType(static_cast<UChar32>(character)) == U_OTHER_PUNCTUATION;
}

/// Whether the character is a comma, a stop, a colon or a semicolon, which a typesetter sets right after its word.
bool endsPhraseAfterWord(char32_t character) {
    return character == U',' || character == U'.' || character == U':' || character == U';';
}

/// As a part of the line's narrowest word space, in their sizes, how wide a gap between a letter and such a sign after
/// it is at least that holds a space.
constexpr double spaceBeforeStop = 0.8;

/// Whether the character is of the Tibetan block.
bool isTibetan(char32_t character) {
    return character >= U'\u0F00' && character <= U'\u0FFF';
}

/// The value that stands at that part of the values once sorted. `work` is only room to sort them in. The font sizes
/// of a line's words are mostly one, and need no sorting.
double quantile(const std::vector<double>& values, std::size_t parts, std::size_t part, std::vector<double>& work) {
    if (!values.empty() && std::ranges::adjacent_find(values, std::ranges::not_equal_to{}) == values.end())
        return values.front();
    work.assign(values.begin(), values.end());
    const auto at = work.begin() + static_cast<std::ptrdiff_t>(work.size() * part / parts);
    std::ranges::nth_element(work, at);
    return *at;
}

/// Whether the median of the values, as `quantile` gives it, exceeds `bound`: told by a count, without sorting.
bool medianExceeds(const std::vector<double>& values, double bound) {
    const auto atMost = std::ranges::count_if(values, [&](double value) { return value <= bound; });
    return static_cast<std::size_t>(atMost) <= values.size() / 2;
}

/// On a line whose letters are spaced out, the widest gap between letters, where the gaps between words stand
/// apart from those between letters: fewer of them, and much wider.
std::optional<double> widestSpacedLetterGap(std::vector<double>& gaps, double size) {
    std::ranges::sort(gaps);
    std::size_t jump = 0;
    double widest = 0;
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        if (gaps[i - 1] > 0 && gaps[i] / gaps[i - 1] > widest) {
            widest = gaps[i] / gaps[i - 1];
            jump = i;
        }
    }
    const bool apart = widest > spacedWordGap && jump >= fewestSpacedLetters && jump >= gaps.size() - jump &&
                       gaps[jump - 1] < widestSpacedLetterGapInFont * size &&
                       gaps[jump - 1] <= evenSpacedLetters * gaps.front();
    return apart ? std::optional(gaps[jump - 1]) : std::nullopt;
}

/// On a line that draws no spaces, a typesetter may stretch the breaks between the words of a script that parts only
/// its phrases with spaces, as TeX does with a skip of its own that is nothing where the line is tight: it stretches
/// each break of the line alike, and each space alike, which stands wider than a break by a word space at least,
/// however loose the line. Where the gaps between the words of such letters fall apart so into two even widths, the
/// narrower: a break, which parts no phrase.
template <class Threshold>
std::optional<double> widestBreakBetweenWords(const std::vector<PlacedUnit>& units, const std::vector<double>& gaps,
                                              const Threshold& threshold, double size, std::vector<double>& work) {
    work.clear();
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (units[i].word != units[i + 1].word && partsPhrasesWithSpaces(units[i].letter) &&
            partsPhrasesWithSpaces(units[i + 1].letter) && gaps[i] > threshold(i))
            work.push_back(gaps[i]);
    }
    if (work.size() < 2)
        return std::nullopt;
    std::ranges::sort(work);
    const auto widest =
        std::ranges::adjacent_find(work, [&](double a, double b) { return b - a > evenStretch * size; });
    if (widest == work.end() || *(widest + 1) - *widest < narrowestWordSpace * size ||
        *widest - work.front() > evenStretch * size || work.back() - *(widest + 1) > evenStretch * size)
        return std::nullopt;
    return *widest;
}

/// The text of the line's units, in the order in which they stand, and where each begins in it.
void unitTexts(WordGaps& room) {
    room.text.clear();
    room.unitStarts.clear();
    for (const PlacedUnit& unit : room.placed) {
        room.unitStarts.push_back(static_cast<std::int32_t>(room.text.size()));
        if (unit.characters) {
            for (const platform::PdfCharacter& character : *unit.characters)
                appendUtf8(room.text, character.code);
        } else {
            appendUtf8(room.text, unit.character ? unit.character->code : unit.letter);
        }
    }
}

/// Where that typesetter stretches a line that holds no space, it opens every place between two such letters where
/// its dictionary lets the line break alike, as wide as a space may stand, with no narrower gap beside them to tell
/// them by. A line whose gaps stand so alike as spaces holds a phrase of more than one word, as most phrases are, whose
/// breaks stay closed, or opened by less than the spaces. So on a page where a line opens its breaks beside its spaces,
/// the gaps of a line that open at every place where Unicode's line breaking, with its dictionary, lets it break, and
/// nowhere else, are breaks, where the two dictionaries differ at a few places at most. The widest of them.
template <class Threshold>
std::optional<double> widestOpenedBreak(WordGaps& room, const Threshold& threshold, double size) {
    const std::vector<PlacedUnit>& units = room.placed;
    const std::vector<double>& gaps = room.gaps;
    const auto between = [&](std::size_t i) {
        return partsPhrasesWithSpaces(units[i].letter) && partsPhrasesWithSpaces(units[i + 1].letter);
    };
    const auto wide = [&](std::size_t i) { return units[i].word != units[i + 1].word && gaps[i] > threshold(i); };
    double narrowest = INFINITY;
    double widest = -INFINITY;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (between(i) && wide(i)) {
            narrowest = std::min(narrowest, gaps[i]);
            widest = std::max(widest, gaps[i]);
        }
    }
    if (!std::isfinite(widest) || widest - narrowest > evenStretch * size)
        return std::nullopt;
    unitTexts(room);
    std::vector<std::int32_t>& places = room.places;
    places.clear();
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (between(i))
            places.push_back(room.unitStarts[i + 1]);
    }
    mayBreakAt(room.text, places, room.mayBreak);
    // A place where the line may break that stays closed tells a line of spaces, however wide they stand: TeX may
    // stretch a line's spaces and leave its breaks closed. Only a few such places are where the dictionaries differ.
    std::size_t opened = 0;
    std::size_t otherwise = 0;
    for (std::size_t i = 0, at = 0; i < gaps.size(); ++i) {
        if (!between(i))
            continue;
        const bool may = room.mayBreak[at++] != 0;
        const bool open = gaps[i] > threshold(i);
        // A place where the line may break, opened by less than the rest, is a break beside spaces.
        if (may && !open && gaps[i] > evenStretch * size)
            return std::nullopt;
        opened += may && open ? 1 : 0;
        otherwise += may != open ? 1 : 0;
    }
    return otherwise * dictionariesDiffer < opened ? std::optional(widest) : std::nullopt;
}

/// On a line whose file draws no space, on a page whose file draws them, a producer that justifies the line spreads
/// its letters, having no space to stretch: Pango opens some gaps of a lone word by less than a word space, a browser
/// or an office suite opens each gap alike, and a short word may stand spread across the whole line. The gaps between
/// such letters are the narrowest of the line, up to the first that is wider than the one before it by a word space;
/// a gap parts words only past those, and only where it is wider than twice their usual width by a word space, as
/// spreading widens a space on both its sides, and where the gaps past those are fewer, as spaces are. The width that a
/// gap which parts words exceeds; none for a line of signs, as a formula's, nor where the gaps tell nothing of
/// spreading: a line of one gap, one whose letters mostly touch, as TeX's do between the spaces that it does not draw,
/// and one whose single gap that stands apart is narrower than a word space, as between two words set side by side.
std::optional<double> widestSpreadLetterGap(const std::vector<PlacedUnit>& units, const std::vector<double>& gaps,
                                            double size, std::vector<double>& work) {
    const auto letters = std::ranges::count_if(
        units, [](const PlacedUnit& unit) { return u_isalpha(static_cast<UChar32>(unit.letter)); });
    if (gaps.size() < 2 || static_cast<std::size_t>(letters) * 4 < units.size() * 3)
        return std::nullopt;
    work.assign(gaps.begin(), gaps.end());
    std::ranges::sort(work);
    const double wordSpace = narrowestWordSpace * size;
    if (work.back() <= (1 + sameSize) * wordSpace) {
        const auto apart = std::ranges::count_if(work, [&](double gap) { return gap > trackedGap * size; });
        return apart >= 2 ? std::optional(work.back()) : std::nullopt;
    }
    // But for the letters of a ligature, which touch.
    const std::size_t touching = static_cast<std::size_t>(std::ranges::upper_bound(work, 0.0) - work.begin());
    if (touching > work.size() / 4)
        return std::nullopt;
    std::size_t jump = touching + 1;
    while (jump < work.size() && work[jump] - work[jump - 1] < wordSpace)
        ++jump;
    // Wider gaps that outnumber the narrower are a word's own, spread alike: the boxes of some of its clusters, as of
    // a vowel sign drawn on both sides of its consonant, reach into the gaps beside them.
    if (jump == work.size() || jump - touching < work.size() - jump)
        return work.back();
    const double usual = work[(touching + jump - 1) / 2];
    return std::max(work[jump - 1], 2 * usual + wordSpace);
}

/// Whether the word is a note's number set before the word after it, as a note at a page's foot begins: of digits,
/// smaller than that word and raised above its foot, at the start of its line, before a letter. A typesetter sets the
/// note's text right after it, which a listener hears as a word of its own. A formula's index or exponent, raised
/// within a line or before a sign, stays with the word beside it.
bool isNumberBeforeNote(const PdfLineWord& number, const PdfLineWord& text, bool startsLine) {
    if (!startsLine || text.characters.empty() || text.fontSize - number.fontSize <= sameSize * text.fontSize ||
        !u_isalpha(static_cast<UChar32>(text.characters.front().code)))
        return false;
    const double foot = inLineFrame(text.characters.front().box, text.rotation).bottom;
    return std::ranges::all_of(number.characters, [&](const platform::PdfCharacter& character) {
        return u_isdigit(static_cast<UChar32>(character.code)) &&
               foot - inLineFrame(character.box, number.rotation).bottom >= raisedNumber * text.fontSize;
    });
}

/// Where the word is an exponent set after the letter that ends `base`, as `raisedAsScript` tells, how far that
/// letter's ink reaches past its advance, towards the exponent: the top of an italic "V" leans out past it, and TeX
/// sets the exponent past that lean. None where it is no such exponent. The bar over a barred letter, and over its
/// exponent, is a mark after each, which tells nothing of where they stand.
std::optional<double> raisedAfterLetter(const PdfLineWord& base, const PdfLineWord& script) {
    const auto letter = std::ranges::find_if_not(base.characters.rbegin(), base.characters.rend(), isMark,
                                                 &platform::PdfCharacter::code);
    if (letter == base.characters.rend() || script.characters.empty() ||
        !u_isalpha(static_cast<UChar32>(letter->code)) ||
        !raisedAsScript(base.fontSize, inLineFrame(letter->box, base.rotation).bottom, script.fontSize,
                        inLineFrame(script.characters.front().box, script.rotation).bottom))
        return std::nullopt;
    return letter->inkPastEndPoints();
}

/// Whether a word of the size `after` after one of the size `before` may be a script of a formula set larger than
/// the line's letters, as an office suite draws a formula object in a size of its own: the letter larger than the
/// line's, its script smaller. A word in the line's size after a larger one, as a Latin word after Chinese letters set
/// large, is none.
bool scriptOfLargerFormula(double before, double after, double lineSize) {
    return before > (1 + sameSize) * lineSize && after < (1 - sameSize) * lineSize;
}

/// Whether the script is an exponent raised right after the letter or the closing bracket that ends `base`, as TeX
/// sets x^{n−k} or (−1)^k: a letter in the print of the text right after it is the next factor, x^{n−k}y^k, however
/// close TeX sets it.
bool raisedAfterFactor(const PdfLineWord& base, const PdfLineWord& script) {
    const auto end = std::ranges::find_if_not(base.characters.rbegin(), base.characters.rend(), isMark,
                                              &platform::PdfCharacter::code);
    if (end == base.characters.rend() || script.characters.empty())
        return false;
    const auto code = static_cast<UChar32>(end->code);
    const PdfRect letter = inLineFrame(end->box, base.rotation);
    const PdfRect raised = inLineFrame(script.characters.front().box, script.rotation);
    // An exponent reaches up past its letter, where an index does not.
    return (u_isalpha(code) || u_charType(code) == U_END_PUNCTUATION) && raised.top < letter.top &&
           raisedAsScript(base.fontSize, letter.bottom, script.fontSize, raised.bottom);
}

/// Whether the unit after the `i`th, the last of its word, is the next factor after an exponent that stands right
/// after its letter or bracket, as y after x^{n−k}: in the print of the text, of a letter, past a gap however narrow.
/// The exponent may be words of its own, as "n", "−" and "k" of x^{n−k}, which `firstOf` tells the first units of.
bool beginsFactorAfterExponent(const PdfLine& line, const std::vector<PlacedUnit>& units,
                               const std::vector<double>& gaps, const std::vector<std::size_t>& firstOf,
                               std::size_t i) {
    const PdfLineWord& first = line.words[units[i].word];
    const PdfLineWord& second = line.words[units[i + 1].word];
    if (first.fontSize > scriptSize * second.fontSize || !(gaps[i] > 0) ||
        !beginsFactorAfterScript(units[i].letter, units[i + 1].letter))
        return false;
    const double close = narrowestWordSpace * second.fontSize;
    std::size_t script = firstOf[units[i].word];
    while (script > 0 && line.words[units[script - 1].word].fontSize <= scriptSize * second.fontSize &&
           firstOf[units[script - 1].word] < script && gaps[script - 1] < close)
        script = firstOf[units[script - 1].word];
    const PdfLineWord& lead = line.words[units[script].word];
    if (script > 0)
        return gaps[script - 1] < close && raisedAfterFactor(line.words[units[script - 1].word], lead);
    // Where the exponent begins the line, as the page's lines part it from a letter beside a tall bracket, one that
    // holds a letter stands raised over the letter after it: a mass number, "¹⁴C", is of digits.
    const auto letter = [](const PlacedUnit& unit) { return u_isalpha(static_cast<UChar32>(unit.letter)); };
    return std::any_of(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(i) + 1, letter) &&
           raisedAsScript(second.fontSize, inLineFrame(second.characters.front().box, second.rotation).bottom,
                          lead.fontSize, inLineFrame(lead.characters.front().box, lead.rotation).bottom);
}

/// Whether a gap between two words of a line set on one baseline, between two letters, parts them: a letter sets its
/// neighbours no further apart than the line's usual gap, where no stretch without text is drawn in it, as a kashida
/// is, and neither is a sign such as a stop, which the font sets apart from its word.
bool partsLevelWords(const PdfLineWord& first, char32_t before, char32_t after) {
    return !first.textlessBetween && u_isalpha(static_cast<UChar32>(before)) && u_isalpha(static_cast<UChar32>(after));
}

/// Whether the letter of Arabic script joins the one after it in its word, where it stands before another: reh, waw
/// and alef, among others, join only the one before them, and hamza none.
bool joinsLetterAfter(char32_t letter) {
    const auto joining = u_getIntPropertyValue(static_cast<UChar32>(letter), UCHAR_JOINING_TYPE);
    return joining == U_JT_DUAL_JOINING || joining == U_JT_JOIN_CAUSING;
}

} // namespace

bool raisedAsScript(double letterSize, double letterFoot, double size, double foot) {
    return size <= scriptSize * letterSize && letterFoot - foot >= raisedNumber * letterSize;
}

double widestGapBeforeScript(char32_t first) {
    return isPrime(first) ? widestWordSpace : narrowestWordSpace;
}

WordGaps& wordGaps() {
    thread_local WordGaps room;
    return room;
}

void findWordEnds(WordGaps& room, const PdfLine& line) {
    const std::vector<PlacedUnit>& units = room.placed;
    std::vector<double>& gaps = room.gaps;
    std::vector<double>& gapsInWords = room.gapsInWords;
    std::vector<double>& letterGaps = room.letterGaps;
    gaps.clear();
    gapsInWords.clear();
    // The gaps between letters, as Poppler parts a line that it takes each letter of for a word: but for those beside
    // a formula's relation or operator, whose spaces the typesetter sets there, narrower than a word space but on a
    // line of one formula, as a display is, as wide as its other gaps between words; and for those before a stop or a
    // comma, which stands off a slanted letter by the letter's slant, as TeX sets a formula's italic "Y" with its
    // correction before a comma: taken for the usual gap between letters of a run of few, as "Y, x" between two
    // arrows, it would raise the width that a space must pass above that of the space after the comma.
    std::vector<double>& betweenLetters = room.betweenLetters;
    betweenLetters.clear();
    std::size_t besideSigns = 0;
    std::size_t besideStops = 0;
    bool afterSign = !units.empty() && spacedInFormula(units.front().letter);
    for (std::size_t i = 1; i < units.size(); ++i) {
        gaps.push_back(units[i].start - units[i - 1].end);
        const bool beforeSign = spacedInFormula(units[i].letter);
        const bool besideSign = afterSign || beforeSign;
        afterSign = beforeSign;
        if (units[i].word == units[i - 1].word)
            gapsInWords.push_back(gaps.back());
        else if (besideSign)
            ++besideSigns;
        else if (isStop(units[i].letter))
            ++besideStops;
        else
            betweenLetters.push_back(gaps.back());
    }
    letterGaps.insert(letterGaps.end(), gaps.begin(), gaps.end());
    std::vector<std::uint8_t>& ends = room.ends;
    ends.assign(gaps.size(), 0);
    if (gaps.empty())
        return;
    // Where each word begins and ends along the line.
    std::vector<std::size_t>& firstOf = room.firstUnits;
    std::vector<std::size_t>& lastOf = room.lastUnits;
    firstOf.assign(line.words.size(), units.size());
    lastOf.assign(line.words.size(), 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
        firstOf[units[i].word] = std::min(firstOf[units[i].word], i);
        lastOf[units[i].word] = i;
    }
    std::vector<double>& sizes = room.sizes;
    sizes.clear();
    for (const PdfLineWord& word : line.words)
        sizes.push_back(word.fontSize);
    const double lineSize = quantile(sizes, 2, 1, room.work);
    // Poppler's words hold letters alone. Where it takes each letter for a word, most gaps are still between letters;
    // on a formula's line, most of whose gaps are beside its signs, the rest are spaces too, as a quad between two
    // formulas, and none is between letters.
    // A gap alone between two of them tells nothing of the rest: measured by itself, it would never part them.
    const bool formulaLine = gapsInWords.empty() && betweenLetters.size() + besideStops <= besideSigns;
    const double usual = !gapsInWords.empty()                       ? quantile(gapsInWords, 2, 1, room.work)
                         : formulaLine || betweenLetters.size() < 2 ? 0
                                                                    : quantile(betweenLetters, 4, 1, room.work);
    // Such a line is set in one size, unlike a formula, whose signs may stand as far apart.
    const bool oneSize =
        std::ranges::all_of(sizes, [&](double size) { return std::abs(size - lineSize) <= sameSize * lineSize; });
    const bool tracked = oneSize && medianExceeds(letterGaps, trackedGap * lineSize);

    std::vector<double>& wide = room.wide;
    wide.clear();
    const auto threshold = [&](std::size_t i) {
        const double before = line.words[units[i].word].fontSize;
        const double after = line.words[units[i + 1].word].fontSize;
        const double size = std::min(before, after);
        // There a letter's script stands off it by the letter's slant, as TeX sets an exponent after "T": no space;
        // and so does an exponent after a letter of the line's size on any line, as "Torus T²" within a sentence, but
        // not a word in the line's size after a larger one, as a Latin word after Chinese letters set large. A prime
        // stands further off a slanted capital. The gap before a script is measured from the ink of its letter.
        if (std::abs(before - after) > sameSize * size && !spacedInFormula(units[i].letter) &&
            !spacedInFormula(units[i + 1].letter)) {
            const std::optional<double> overhang =
                formulaLine || std::abs(before - lineSize) <= sameSize * lineSize ||
                        scriptOfLargerFormula(before, after, lineSize)
                    ? raisedAfterLetter(line.words[units[i].word], line.words[units[i + 1].word])
                    : std::nullopt;
            if (overhang)
                return widestGapBeforeScript(units[i + 1].letter) * std::max(before, after) + *overhang;
            if (formulaLine)
                return narrowestWordSpace * std::max(before, after);
        }
        return std::min(usual, widestLetterGap * size) + wordGap * size;
    };
    // Only the gaps between two letters or digits tell spaced-out letters: a line of short formulas in small print, as
    // the captions "(a) n = 1" under a figure's parts, has gaps beside its signs and brackets as even as spaced
    // letters, and as much narrower than those between its captions.
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (units[i].word != units[i + 1].word && gaps[i] > threshold(i) && isLetterOrDigit(units[i].letter) &&
            isLetterOrDigit(units[i + 1].letter))
            wide.push_back(gaps[i]);
    }
    const std::optional<double> letterGap = tracked ? widestSpacedLetterGap(wide, lineSize) : std::nullopt;
    // A word alone on its line, with its letters spaced out evenly, has no gap between words to tell them by.
    const auto [narrowestGap, widestGap] = std::ranges::minmax(gaps);
    const bool oneSpacedWord =
        tracked && !letterGap && narrowestGap > 0 && widestGap <= evenSpacedLetters * narrowestGap &&
        widestGap <= widestGapInSpacedWord * lineSize && std::ranges::all_of(line.words, [](const PdfLineWord& word) {
            return std::ranges::all_of(word.characters, [](const platform::PdfCharacter& character) {
                return u_isalpha(static_cast<UChar32>(character.code)) || isMark(character.code);
            });
        });

    // On a line whose file draws its spaces, a gap where it draws none parts words only where it is nearly as wide as
    // they are. Some producers leave out a space here and there; justification may open a gap within a word.
    const auto spaceDrawn = [&](std::size_t i) {
        const std::size_t word = units[i].word;
        return lastOf[word] == i && units[i + 1].word == word + 1 && firstOf[word + 1] == i + 1 &&
               line.words[word].spaceDrawn;
    };
    std::vector<double>& drawnGaps = room.work;
    drawnGaps.clear();
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (spaceDrawn(i))
            drawnGaps.push_back(gaps[i]);
    }
    std::optional<double> narrowestSpace;
    if (!drawnGaps.empty()) {
        std::ranges::nth_element(drawnGaps, drawnGaps.begin() + std::ssize(drawnGaps) / 2);
        narrowestSpace = undrawnSpace * drawnGaps[drawnGaps.size() / 2];
    }

    // A line most of whose letters are Chinese or Japanese, a Latin word or a number among them weighing as a word of
    // theirs does. Office suites set such a word a fifth of a letter apart from them, without drawing a space there;
    // XeLaTeX sets it a quarter of a letter apart, whether its source has a space there or not. Only such a letter
    // weighs for it, so a line without one, as most are, is none.
    std::ptrdiff_t spaceless = 0;
    const bool holdsUnspaced =
        std::ranges::any_of(units, [](const PlacedUnit& unit) { return partsNothingWithSpaces(unit.letter); });
    for (std::size_t i = 0; holdsUnspaced && i < units.size(); ++i) {
        const bool inWord = i > 0 && (units[i - 1].word == units[i].word ||
                                      gaps[i - 1] < narrowestWordSpace * line.words[units[i].word].fontSize);
        spaceless += unspacedWeight(inWord ? units[i - 1].letter : U' ', units[i].letter);
    }

    // A line that draws no space on a page whose file draws them.
    const bool drawsNoSpace = line.spacesDrawnOnPage && !narrowestSpace && oneSize;
    const std::optional<double> spreadLetterGap =
        drawsNoSpace ? widestSpreadLetterGap(units, gaps, lineSize, room.work) : std::nullopt;

    std::optional<double> widestBreak =
        narrowestSpace ? std::nullopt : widestBreakBetweenWords(units, gaps, threshold, lineSize, room.work);
    room.breaksOpened = widestBreak.has_value();
    if (!widestBreak && line.breaksOpenedOnPage && !narrowestSpace && !tracked)
        widestBreak = widestOpenedBreak(room, threshold, lineSize);

    // The narrowest space between words of Arabic script where the letter before it would have joined the next, had
    // they been one word: the line's own space, which a typesetter stretches alike along the line. Of two letters, the
    // one read first stands later along the line.
    // Found where a line first needs it, as most lines hold no Arabic.
    std::optional<std::optional<double>> arabicSpaceFound;
    const auto arabicSpace = [&]() -> std::optional<double> {
        if (!arabicSpaceFound) {
            std::optional<double> narrowest;
            for (std::size_t i = 0; i < gaps.size(); ++i) {
                if (units[i].word != units[i + 1].word && isArabicLetter(units[i].letter) &&
                    isArabicLetter(units[i + 1].letter) && joinsLetterAfter(units[i + 1].letter) &&
                    gaps[i] > threshold(i) && (!narrowest || gaps[i] < *narrowest))
                    narrowest = gaps[i];
            }
            arabicSpaceFound = narrowest;
        }
        return *arabicSpaceFound;
    };

    // A line of Arabic script whose words do not stand on one baseline, as Nastaliq sets each on a slope of its own,
    // on a page whose file draws no space, as TeX's: its space, once asked for, is the narrowest gap between two
    // words after a letter that would have joined the next, where they do not touch.
    const bool slopedLine = !line.oneBaseline && !line.spacesDrawnOnPage && !narrowestSpace;
    std::optional<std::optional<double>> slopedSpaceFound;
    const auto slopedSpace = [&]() -> std::optional<double> {
        if (!slopedSpaceFound) {
            std::optional<double> narrowest;
            for (std::size_t i = 0; i < gaps.size(); ++i) {
                const double size =
                    std::min(line.words[units[i].word].fontSize, line.words[units[i + 1].word].fontSize);
                if (units[i].word != units[i + 1].word && isArabicLetter(units[i].letter) &&
                    isArabicLetter(units[i + 1].letter) && joinsLetterAfter(units[i + 1].letter) &&
                    gaps[i] > joinedLetters * size && (!narrowest || gaps[i] < *narrowest))
                    narrowest = gaps[i];
            }
            slopedSpaceFound = narrowest;
        }
        return *slopedSpaceFound;
    };

    // How far along such a line the ink of its units up to each reaches at most, once asked for: the ink of a letter
    // may reach past its box towards the units after it.
    bool inkEndsFound = false;
    const auto inkEndUpTo = [&](std::size_t i) {
        if (!inkEndsFound) {
            inkEndsFound = true;
            room.inkEnds.clear();
            double reach = -INFINITY;
            for (const PlacedUnit& unit : units) {
                reach = std::max(reach, unit.end);
                const int rotation = line.words[unit.word].rotation;
                const auto reachOf = [&](const platform::PdfCharacter& character) {
                    reach = std::max(reach, endOf(character.box, rotation) + character.inkPastEndPoints());
                };
                if (unit.characters)
                    std::ranges::for_each(*unit.characters, reachOf);
                else if (unit.character)
                    reachOf(*unit.character);
                room.inkEnds.push_back(reach);
            }
        }
        return room.inkEnds[i];
    };

    // Whether the file draws the line's words of Arabic script from the right, each right after the one on its right,
    // as most of them show, once asked for.
    std::optional<bool> arabicFromTheRight;
    const auto drawsArabicFromTheRight = [&] {
        if (!arabicFromTheRight) {
            std::ptrdiff_t fromTheRight = 0;
            for (std::size_t i = 0; i < gaps.size(); ++i) {
                const std::size_t left = units[i].word;
                const std::size_t right = units[i + 1].word;
                if (left != right && isArabicLetter(units[i].letter) && isArabicLetter(units[i + 1].letter)) {
                    const std::size_t a = line.words[left].drawn;
                    const std::size_t b = line.words[right].drawn;
                    fromTheRight += b + 1 == a ? 1 : a + 1 == b ? -1 : 0;
                }
            }
            arabicFromTheRight = fromTheRight > 0;
        }
        return *arabicFromTheRight;
    };

    // The widest of the line's gaps that are too narrow to part words, once asked for.
    std::optional<double> widestNarrowGap;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const PlacedUnit& before = units[i];
        const PlacedUnit& after = units[i + 1];
        if (before.word == after.word)
            continue;
        // Poppler's space after a word, one that the file draws or a gap that it takes for one, holds between words
        // that stand next to each other in one size, whichever their direction: it takes the gap before an index or
        // an exponent for one. On a line whose letters are spaced out it parts each letter, and only the gaps tell.
        const PdfLineWord& first = line.words[before.word];
        const PdfLineWord& second = line.words[after.word];
        const bool next = lastOf[before.word] == i && firstOf[after.word] == i + 1 && after.word == before.word + 1;
        if (next && isNumberBeforeNote(first, second, firstOf[before.word] == 0)) {
            ends[i] = true;
            continue;
        }
        if (next && beginsFactorAfterExponent(line, units, gaps, firstOf, i)) {
            ends[i] = true;
            continue;
        }
        // A producer that draws a line's words of Arabic script from the right draws the text between two tabs as a
        // run of its own, and the runs from the left: where it draws the letter left of a gap before the one right of
        // it, a table's cell ends, however narrow the gap, as Nastaliq sets the pieces of a word as far apart, and
        // whatever advance of a glyph reaches into it, which the file draws nothing for.
        if (lastOf[before.word] == i && firstOf[after.word] == i + 1 && isArabicLetter(before.letter) &&
            isArabicLetter(after.letter) && gaps[i] > threshold(i) && first.drawn < second.drawn &&
            drawsArabicFromTheRight()) {
            ends[i] = true;
            continue;
        }
        // TeX draws no space, and sets each of a line's spaces alike, shrunk on a tight line to less than the widest
        // gap that the pieces of a Nastaliq word leave between them, each on its own slope. A gap after a letter that
        // would have joined the next, had they been one word, is a space however narrow: the narrowest of them is the
        // line's space, whatever piece of a letter without text the file draws in it. After a letter that joins none,
        // which ends a piece, or before a comma or a stop, which TeX sets right after its word, a gap as wide as that
        // is one; a narrower one is the font's own between the pieces of a word, which it sets a little past the
        // narrow advance of such a letter by widths that no stretching of the line changes. Between two letters, a
        // narrower gap after such a letter is the font's however near that width it comes, as TeX sets no space of a
        // line narrower than the others. A wider one is a space only where the ink of the word after it reaches past
        // its boxes, its advance with it, as far as leaves the line's space: the tail of a yeh barree reaches back
        // past the first letter of a short word. Otherwise the font set the next piece there, close by the ink, as
        // that tail reaching under an alef before it, or the dots of a yeh under a dal.
        if (slopedLine && isArabicLetter(before.letter) && (isArabicLetter(after.letter) || isStop(after.letter))) {
            const std::optional<double> space = slopedSpace();
            const double size = std::min(first.fontSize, second.fontSize);
            if (space && (joinsLetterAfter(after.letter) ? gaps[i] > joinedLetters * size
                                                         : std::abs(gaps[i] - *space) <= evenSpaces * size)) {
                ends[i] = true;
                continue;
            }
            if (space && isArabicLetter(after.letter) && !joinsLetterAfter(after.letter)) {
                ends[i] = std::abs(after.start - inkEndUpTo(i) - *space) <= evenSpaces * size;
                continue;
            }
        }
        // A glyph that the file draws across the gap between the boxes of two letters, or one without text that it
        // draws in the gap, as the stretch of a justified Arabic word or a part of a cluster's shape, leaves none;
        // but for a gap as wide as the line's spaces between an Arabic letter and one of the left-to-right direction,
        // as between a Latin word and a Nastaliq one whose letter's advance reaches far past its box.
        const auto leftToRight = [](char32_t code) {
            return u_charDirection(static_cast<UChar32>(code)) == U_LEFT_TO_RIGHT;
        };
        const bool twoDirections = ((isArabicLetter(before.letter) && leftToRight(after.letter)) ||
                                    (leftToRight(before.letter) && isArabicLetter(after.letter))) &&
                                   narrowestSpace && gaps[i] >= *narrowestSpace;
        if (next && (first.glyphAcross || first.stretched) && !first.spaceDrawn && !twoDirections)
            continue;
        // Scripts that part only their phrases with spaces: Thai and its kin, and Tibetan, whose syllables part at a
        // mark of their own. A line of them whose clusters are all spaced out, as justification spreads a line that
        // holds no space to part its phrases, has gaps between its letters alone, however wide: only a space drawn
        // parts them. So does one that draws no space on a page whose file draws them, though spread too little to
        // show it.
        const bool phrases = (partsPhrasesWithSpaces(before.letter) && partsPhrasesWithSpaces(after.letter)) ||
                             (isTibetan(before.letter) && isTibetan(after.letter));
        if (phrases && (tracked || (line.spacesDrawnOnPage && !narrowestSpace))) {
            ends[i] = next && first.spaceDrawn;
            continue;
        }
        // Between two letters of a script written without spaces, only a space that the file draws, or a gap as wide
        // as a word space, parts them: justification spreads their letters, and Poppler takes the wider gaps beside
        // a vowel sign for spaces. A script that parts its phrases with spaces may have them as narrow as a Latin
        // font's: on a line that draws none, as a typesetter leaves them gaps alone, a gap as wide as one between
        // Latin words is one. On a line whose file draws its spaces, as a justified Latin line with a Chinese
        // word in it, only those part two letters of Chinese or Japanese.
        if (joinsWithoutSpace(before.letter, after.letter)) {
            const double size = std::min(first.fontSize, second.fontSize);
            const bool breakBetweenWords = phrases && widestBreak && gaps[i] <= *widestBreak;
            // Where the file draws no spaces, a gap as wide as a Latin word space is one where it stands apart from
            // the line's narrower gaps, wider than the widest of them by as much: justification may spread a line's
            // clusters apart where it has no space to stretch, by gaps of many widths, some past that measure.
            const auto wideForItsLine = [&] {
                if (!widestNarrowGap) {
                    widestNarrowGap = -INFINITY;
                    for (std::size_t k = 0; k < gaps.size(); ++k) {
                        if (gaps[k] <= threshold(k))
                            widestNarrowGap = std::max(*widestNarrowGap, gaps[k]);
                    }
                }
                return gaps[i] > threshold(i) && gaps[i] > *widestNarrowGap + wordGap * size;
            };
            ends[i] = (next && first.spaceDrawn) ||
                      (!breakBetweenWords && (((phrases || !narrowestSpace) && gaps[i] >= narrowestWordSpace * size) ||
                                              (phrases && !narrowestSpace && wideForItsLine())));
            continue;
        }
        // On such a line, only a space that the file draws, or a gap as wide as one of its letters, parts one of
        // them from a letter of another script; but where the file draws no spaces and one font draws the letters on
        // both sides, as a typesetter that sets a Latin word in the font of its Chinese or Japanese leaves its own
        // word space there, a gap as wide as a word space is one, as between two Latin words. A gap that a typesetter
        // puts between the letters of two fonts, wherever it sets them side by side, is none.
        if (spaceless > 0 && joinsAnotherScript(before.letter, after.letter)) {
            const double size = std::min(first.fontSize, second.fontSize);
            const platform::PdfCharacter* drawnAfter = after.characters ? &after.characters->front() : after.character;
            const bool oneFont = drawnAfter && !drawnAfter->inAnotherFont;
            ends[i] = (next && first.spaceDrawn) || gaps[i] >= fullWidth * size ||
                      (oneFont && !line.spacesDrawnOnPage && gaps[i] >= narrowestWordSpace * size);
            continue;
        }
        // A letter drawn without a width stands at a point, where Poppler's spaces tell nothing of the side they
        // stand on: one that the file draws there parts only letters of two directions, as between an Arabic word and
        // a Latin one, where nothing else parts them.
        // A zero-width non-joiner stands there too, between the letters of its word that it keeps from joining, and
        // tells no direction.
        const bool atPoint = before.end <= before.start || after.end <= after.start;
        if (atPoint && std::abs(gaps[i]) <= wordGap * std::min(first.fontSize, second.fontSize)) {
            const bool nonJoiner = before.letter == U'\u200C' || after.letter == U'\u200C';
            ends[i] = !nonJoiner && isRightToLeft(before.letter) != isRightToLeft(after.letter) &&
                      (first.spaceDrawn || second.spaceDrawn);
            continue;
        }
        // Arabic script parts the pieces of a word after each letter that joins none after it, and Nastaliq sets them
        // as far apart as its words: on a line whose file draws its spaces, only those part two of its letters.
        // A letter drawn without a width, as the alef of a lam-alef may be, stands along the line where its letter
        // does, and may come between the words that a space parts. A line of one word, as the last of a paragraph may
        // be, draws none, where the file draws them on the rest of its page. Nor does the gap between two cells of a
        // table's row hold one, as a tab leaves it: on a line whose words stand on one baseline, where the pieces of a
        // word touch, a gap wider than the line's own between letters ends a word.
        if ((narrowestSpace || line.spacesDrawnOnPage) && isArabicLetter(before.letter) &&
            isArabicLetter(after.letter)) {
            ends[i] = (lastOf[before.word] == i && firstOf[after.word] == i + 1 && before.word < after.word &&
                       std::any_of(line.words.begin() + static_cast<std::ptrdiff_t>(before.word),
                                   line.words.begin() + static_cast<std::ptrdiff_t>(after.word),
                                   [](const PdfLineWord& word) { return word.spaceDrawn; })) ||
                      gaps[i] >= cellGap * std::min(first.fontSize, second.fontSize) ||
                      (line.oneBaseline && lastOf[before.word] == i && firstOf[after.word] == i + 1 &&
                       gaps[i] > threshold(i) && partsLevelWords(first, before.letter, after.letter));
            continue;
        }
        // Between two letters of Arabic script where the file draws no space, only a gap nearly as wide as the line's
        // spaces parts them: a letter that joins none after it, as reh, waw and alef, ends a piece of its word, and
        // the next piece may begin a little past its narrow advance, where the font sets it, which Poppler takes for a
        // space.
        if (isArabicLetter(before.letter) && isArabicLetter(after.letter) && !(next && first.spaceDrawn)) {
            const std::optional<double> space = arabicSpace();
            if (space && gaps[i] < pieceGap * *space)
                continue;
        }
        // The stretch that justification draws within a word, where no space is drawn, parts nothing.
        const bool stretched = next && first.stretched && !first.spaceDrawn;
        // Within a formula that the file draws larger than the line's letters, as an office suite draws a formula
        // object, whose signs it sets apart by less than the line's space, a gap narrower than the spaces that the
        // line draws parts nothing.
        const bool inLargerFormula =
            first.fontSize > (1 + sameSize) * lineSize && second.fontSize > (1 + sameSize) * lineSize;
        // So does a gap within a fraction's numerator or denominator set in a line of text, narrower than that line's
        // spaces, where the file draws none, as an office suite draws none in a formula object and may stretch it to
        // the frame it is given. But for the formula's own space beside a sign, which it sets on both sides alike, as
        // a browser sets its medium space around an operator: a stretch may open a gap on one side alone.
        const auto spacedSign = [&](std::size_t sign) {
            return sign > 0 && sign < gaps.size() && spacedInFormula(units[sign].letter) &&
                   gaps[sign - 1] > threshold(sign - 1) && gaps[sign] > threshold(sign);
        };
        const double spaceOfText = std::min(first.spaceOfText, second.spaceOfText);
        const bool inTermOfText = spaceOfText > 0 && gaps[i] < spaceOfText && !(next && first.spaceDrawn) &&
                                  !spacedSign(i) && !spacedSign(i + 1);
        const bool narrow =
            inTermOfText || (narrowestSpace && !(next && first.spaceDrawn) &&
                             gaps[i] < (inLargerFormula ? *narrowestSpace / undrawnSpace : *narrowestSpace));
        // On a line that draws no space where its page draws them, a gap that Poppler takes for one is none but where
        // it is wide for its line.
        const bool spaced = !tracked && !drawsNoSpace && next && !stretched && !narrow && first.spaceAfter &&
                            std::abs(first.fontSize - second.fontSize) <= sameSize * first.fontSize;
        // Poppler's spaces part each letter of a line whose letters are spaced out; those that the file draws hold.
        const bool drawn = tracked && next && first.spaceDrawn;
        // On a line whose letters are spread, a gap no wider than they are parts nothing, whatever Poppler takes it
        // for.
        if (spreadLetterGap && gaps[i] <= *spreadLetterGap)
            continue;
        ends[i] =
            spaced || drawn ||
            (!oneSpacedWord && !stretched && !narrow && gaps[i] > threshold(i) && (!letterGap || gaps[i] > *letterGap));
    }

    // A gap between a letter and a comma, a stop, a colon or a semicolon after it, where the file draws no space, is
    // the letter's own where it is narrower than the line's word spaces: TeX sets an italic letter's correction there,
    // as after a formula's "Y" before its comma, which is as wide as a word space shrunk as far as it may be. A real
    // space before such a sign is as wide as the line's others, which TeX stretches alike. The narrowest of them,
    // between letters, digits and after such signs, but for the spaces that a formula sets beside its signs, as a part
    // of their size; none where the line has no other.
    // Measured where the line holds such a gap, as most lines hold none.
    const auto beforeStop = [&](std::size_t i) {
        return ends[i] && endsPhraseAfterWord(units[i + 1].letter) &&
               u_isalpha(static_cast<UChar32>(units[i].letter)) && !spaceDrawn(i);
    };
    std::size_t firstBeforeStop = 0;
    while (firstBeforeStop < gaps.size() && !beforeStop(firstBeforeStop))
        ++firstBeforeStop;
    if (firstBeforeStop == gaps.size())
        return;
    double narrowestWordGap = INFINITY;
    const auto sizeAt = [&](std::size_t i) {
        return std::min(line.words[units[i].word].fontSize, line.words[units[i + 1].word].fontSize);
    };
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const char32_t before = units[i].letter;
        if (ends[i] && isLetterOrDigit(units[i + 1].letter) &&
            (isLetterOrDigit(before) || endsPhraseAfterWord(before)) && sizeAt(i) > 0)
            narrowestWordGap = std::min(narrowestWordGap, gaps[i] / sizeAt(i));
    }
    for (std::size_t i = firstBeforeStop; std::isfinite(narrowestWordGap) && i < gaps.size(); ++i) {
        if (!beforeStop(i) || gaps[i] >= spaceBeforeStop * narrowestWordGap * sizeAt(i))
            continue;
        // But for a row of stops, as leaders and an ellipsis are, whose first dot stands wherever the row's measure
        // puts it.
        ends[i] = i + 2 < units.size() && endsPhraseAfterWord(units[i + 2].letter);
    }
}

} // namespace ust
