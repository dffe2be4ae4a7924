#include "office/pdf_phrase_breaks.h"

#include "foundation/utf8.h"
#include "office/pdf_paragraphs.h"
#include "office/pdf_spaceless.h"
#include "office/pdf_words.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ust {
namespace {

/// Of a font's size: how far the positions that a page gives its glyphs may stand off the sums of their advances.
constexpr double roundingOfPositions = 0.01;

/// Whether `below` is the line under `above` in its column, both set level from the left in much the same size.
bool standsUnder(const PdfBox& above, const PdfBox& below) {
    const PdfRect& a = above.rect;
    const PdfRect& b = below.rect;
    const double height = std::max(a.height(), b.height());
    return above.rotation == 0 && below.rotation == 0 && !above.rightToLeft && !below.rightToLeft && a.left < b.right &&
           b.left < a.right && b.top - a.bottom > -height / 2 && b.top - a.bottom < height &&
           std::max(above.fontSize, below.fontSize) <= headingSize * std::min(above.fontSize, below.fontSize);
}

/// Where the lines of a run end and begin at most, where their column ends, and how far each usually stands below the
/// one before.
struct RunShape {
    double margin = -INFINITY;
    /// Where the run's column ends: where lines enough end alike, as a justified column's do, the furthest end that
    /// they share, past which the lines that the typesetter could not fit stand out, by a word or more; else the
    /// margin.
    double column = -INFINITY;
    double start = INFINITY;
    double step = 0;

    explicit RunShape(std::span<const PdfBox> lines) {
        std::vector<double> steps;
        std::vector<double> ends;
        double size = 0;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            margin = std::max(margin, lines[at].rect.right);
            start = std::min(start, lines[at].rect.left);
            ends.push_back(lines[at].rect.right);
            size = std::max(size, lines[at].fontSize);
            if (at > 0)
                steps.push_back(lines[at].rect.top - lines[at - 1].rect.top);
        }
        std::ranges::sort(ends);
        const double alike = justifiedEnd * size;
        double sharedMargin = -INFINITY;
        for (std::size_t low = 0, high = 0, at = 0; at < ends.size(); ++at) {
            while (ends[at] - ends[low] > alike)
                ++low;
            while (high + 1 < ends.size() && ends[high + 1] - ends[at] <= alike)
                ++high;
            if (high - low + 1 >= fewestJustifiedEnds)
                sharedMargin = ends[at];
        }
        column = std::isfinite(sharedMargin) ? sharedMargin : margin;
        if (steps.empty())
            return;
        std::ranges::nth_element(steps, steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2));
        step = steps[steps.size() / 2];
    }

    /// Whether the line under `line` is set off from it otherwise than by where `line` ends: indented, or further down.
    bool setsOff(const PdfBox& line, const PdfBox& next) const {
        const double space = narrowestWordSpace * next.fontSize;
        return next.rect.left - start > 2 * space || next.rect.top - line.rect.top > step + space;
    }
};

/// The gaps between the words of a line, added up, and their number.
std::pair<double, std::size_t> gapsOf(const PdfBox& line) {
    double gaps = 0;
    for (std::size_t word = 1; word < line.words.size(); ++word)
        gaps += line.words[word].left - line.words[word - 1].right;
    return {gaps, line.words.size() - 1};
}

/// The gaps of a run's lines that end short of `margin` by more than a letter, which justification did not widen: the
/// median of their lines' gaps on average, or infinity where no such line holds a gap.
double plainGapOf(std::span<const PdfBox> lines, double margin) {
    std::vector<double> plainGaps;
    for (const PdfBox& line : lines) {
        const auto [gaps, count] = gapsOf(line);
        if (count > 0 && margin - line.rect.right > line.fontSize)
            plainGaps.push_back(gaps / static_cast<double>(count));
    }
    if (plainGaps.empty())
        return INFINITY;
    std::ranges::nth_element(plainGaps, plainGaps.begin() + static_cast<std::ptrdiff_t>(plainGaps.size() / 2));
    return plainGaps[plainGaps.size() / 2];
}

/// How the lines of such scripts end that another line of them goes on under.
struct LineEnds {
    /// Short of the margin by room that would have held the next line's first word, but not its first phrase, where
    /// nothing else sets the next line off: no indent, no wider step down.
    int shortOfPhrase = 0;
    /// Of those short of a phrase, the ones that end in a letter of a script that marks each sentence's end with a
    /// sign, as no paragraph's last line does.
    int withinSentence = 0;
    /// Short of it by less than the first word, where the next line's first phrase holds more than that word: a line
    /// before a phrase of one word ends where any producer would have broken it, and tells nothing.
    int full = 0;
    /// Of the full ones, those whose gaps, widened past the narrowest of their run's, would have held the next line's
    /// first word with a letter to spare: justification stretched them.
    int loose = 0;
    /// Of the full ones, those that end where Unicode's line breaking finds no word's end, inside a phrase that a line
    /// would have held whole: a producer that breaks at spaces alone breaks inside a phrase only where it is wider
    /// than its line, and one whose dictionary finds other words than Unicode's may leave room for the first of those.
    int insideWord = 0;

    /// A dictionary would have broken a line whose room holds the next line's first word after that word, and a
    /// producer that breaks lines between any two words fills each line of a paragraph but its last. Lines ending short
    /// of a phrase where nothing ends a paragraph, more than the full ones, show that the producer breaks at spaces
    /// alone, and so do two that end within a sentence, which only a paragraph's end would leave short, and two lines
    /// stretched at their spaces by more than the next word would have taken. One line is not enough: it may be no
    /// more than another dictionary's longer word; nor are as many as the full ones, as on a narrow page whose
    /// dictionary finds longer words than Unicode's, where taking its breaks for spaces would put one inside a word at
    /// each. Two lines broken inside a phrase that a line would have held show a dictionary, whatever its words.
    bool showBreaksAtSpacesOnly() const {
        if (insideWord > 1)
            return false;
        return withinSentence > 1 || (shortOfPhrase > 1 && shortOfPhrase > full) || loose > 1;
    }
};

/// Whether any line of the run but its last ends in a letter for which `of` holds and the next begins with one.
template <class Script>
bool goesOnIn(std::span<const PdfBox> lines, Script of) {
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        if (of(utf8_lastCharacter(lines[at].text)) && of(utf8_firstCharacter(lines[at + 1].text)))
            return true;
    }
    return false;
}

/// Where `breakSpacesGiven`, the page gives the space at which a line broke within its paragraph for no glyph at the
/// line's end: a line that leaves room for the next line's first word but gives no such space broke at no space, and
/// ends its paragraph however its producer breaks phrases. Only a line that gives one shows a break at a space alone.
void measure(std::span<const PdfBox> lines, bool breakSpacesGiven, LineEnds& ends) {
    if (!goesOnIn(lines, partsPhrasesWithSpaces))
        return;
    const RunShape shape(lines);
    // The least stretched of the run's lines sets its gaps narrowest: a paragraph's last line, or the fullest.
    double narrowestGap = INFINITY;
    // How many characters the run's lines hold to a point of their length.
    double characters = 0;
    double length = 0;
    for (const PdfBox& line : lines) {
        const auto [gaps, count] = gapsOf(line);
        if (count > 0)
            narrowestGap = std::min(narrowestGap, gaps / static_cast<double>(count));
        characters += line.length;
        length += line.rect.right - line.rect.left;
    }
    const double density = characters / length;
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        const PdfBox& line = lines[at];
        const PdfBox& next = lines[at + 1];
        if (!partsPhrasesWithSpaces(utf8_lastCharacter(line.text)) ||
            !partsPhrasesWithSpaces(utf8_firstCharacter(next.text)))
            continue;
        const double space = narrowestWordSpace * next.fontSize;
        const PdfBox::Word& phrase = next.words.front();
        const double phraseWidth = phrase.right - phrase.left;
        const double room = shape.column - line.rect.right;
        // A phrase that fills the next line to the margin may go on past it: it is as wide as a line or wider, and
        // every producer breaks inside it, so the room before it tells a paragraph's end from a break at a space no
        // better than from a dictionary's.
        if (next.words.size() == 1 && next.rect.right >= shape.column - next.fontSize)
            continue;
        // Room that would have held the whole phrase, or the first word where the next line is set off, is what
        // every producer leaves after a paragraph's last line: it tells nothing.
        if (room >= phraseWidth + space)
            continue;
        // The dictionary is asked only where the room would not have held the whole phrase. The word's width is only
        // its share of the phrase's letters, which are of many widths, and another dictionary may find it longer: room
        // that holds it with a letter to spare shows it.
        const double word = phraseWidth * shareOfFirstRunBeforeBreak(next.text);
        const double letter = next.fontSize;
        if (!(room >= word)) {
            ends.full += word < phraseWidth ? 1 : 0;
            const PdfBox::Word& last = line.words.back();
            ends.insideWord += ends.insideWord < 2 &&
                                       (last.right - last.left) + space + phraseWidth <= shape.margin - shape.start &&
                                       !mayBreakBetween(line.text, next.text)
                                   ? 1
                                   : 0;
            const auto [gaps, count] = gapsOf(line);
            const double widened = gaps - narrowestGap * static_cast<double>(count);
            // A line of one phrase that justification spread to the margin holds far fewer characters to a point
            // than the run's lines: it had the room of its spread.
            const double width = line.rect.right - line.rect.left;
            const double spread =
                count == 0 && line.length < fullLineDensity * density * width ? width - line.length / density : 0;
            ends.loose += ((count > 0 && widened >= letter && widened >= word + letter) || spread >= word + letter) &&
                                  !shape.setsOff(line, next)
                              ? 1
                              : 0;
        } else if (!shape.setsOff(line, next) && (!breakSpacesGiven || line.spaceGivenAtEnd)) {
            ++ends.shortOfPhrase;
            ends.withinSentence +=
                isLetterOfScriptWithStops(utf8_lastCharacter(line.text)) && room >= word + letter ? 1 : 0;
        }
    }
}

/// Calls `measure` with each run of the boxes whose lines stand each under the one before.
template <class Box, class Measure>
void forEachRun(std::span<Box> boxes, Measure measure) {
    for (std::size_t first = 0; first < boxes.size();) {
        std::size_t end = first + 1;
        while (end < boxes.size() && standsUnder(boxes[end - 1], boxes[end]))
            ++end;
        measure(boxes.subspan(first, end - first));
        first = end;
    }
}

/// How wide a syllable of Korean stands on these lines: the median, over their words written in Hangul alone, of a
/// word's width to its syllables. A word's share of its letters would take a stop after its first syllable for one.
double syllableWidth(std::span<const PdfBox> lines) {
    std::vector<double> widths;
    for (const PdfBox& line : lines) {
        std::size_t word = 0;
        std::size_t syllables = 0;
        bool hangul = true;
        const auto endWord = [&] {
            if (word < line.words.size() && syllables > 0 && hangul)
                widths.push_back((line.words[word].right - line.words[word].left) / static_cast<double>(syllables));
            ++word;
            syllables = 0;
            hangul = true;
        };
        for (std::int32_t at = 0; at < std::ssize(line.text);) {
            UChar32 character = 0;
            U8_NEXT(line.text.data(), at, static_cast<std::int32_t>(line.text.size()), character);
            if (character == ' ') {
                endWord();
                continue;
            }
            ++syllables;
            hangul = hangul && character >= 0 && breaksBetweenLetters(static_cast<char32_t>(character));
        }
        endWord();
    }
    if (widths.empty())
        return NAN;
    std::ranges::nth_element(widths, widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2));
    return widths[widths.size() / 2];
}

/// Whether a line of the run, which goes on in the next, left room for the next line's first syllable and the space
/// before it, at its end or in the gaps that justification widened past those of the lines that end short, the last
/// lines of paragraphs, and ends no sentence, nor is the next line set off: a producer that breaks Korean inside its
/// words would have set that syllable there, after the space where the line ends at one. A line that left room for
/// the syllable alone at its end, where no space is drawn, ended at a space, however its producer breaks Korean: one
/// that breaks between any two syllables fills its lines to the last that fits. A space drawn at the line's end stands
/// in that room, as an office suite draws one on a ragged line where it fits. Room of just a syllable, as the widest
/// line leaves before the margin where it ends on a syllable that filled it, is measured to within a hundredth of the
/// font's size, as the positions of the glyphs round.
bool leavesRoomForSyllable(std::span<PdfBox> lines) {
    if (!goesOnIn(std::span<const PdfBox>(lines), breaksBetweenLetters))
        return false;
    const RunShape shape(lines);
    const double margin = shape.margin;
    const double plainGap = plainGapOf(lines, margin);
    const double hangulSyllable = syllableWidth(lines);
    bool roomLeft = false;
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        PdfBox& line = lines[at];
        const PdfBox& next = lines[at + 1];
        const char32_t last = utf8_lastCharacter(line.text);
        if (!breaksBetweenLetters(last) || !breaksBetweenLetters(utf8_firstCharacter(next.text)) ||
            shape.setsOff(line, next))
            continue;
        const auto [gaps, count] = gapsOf(line);
        const double widened =
            std::isfinite(plainGap) ? std::max(0.0, gaps - plainGap * static_cast<double>(count)) : 0;
        // What a producer that breaks inside words could have set at the line's end: the first syllable, with the
        // stop or comma after it that may not begin a line, as a paragraph's last line of one syllable holds.
        const PdfBox::Word& word = next.words.front();
        const double firstRun = (word.right - word.left) * shareOfFirstRunBeforeBreak(next.text);
        const double syllable = std::isfinite(hangulSyllable) ? std::max(hangulSyllable, firstRun) : firstRun;
        const double space = std::isfinite(plainGap) ? plainGap : narrowestWordSpace * next.fontSize;
        const double room = margin - line.rect.right;
        line.endsAtSpace = room >= syllable - line.fontSize * roundingOfPositions;
        roomLeft = roomLeft || room + widened >= syllable + space;
    }
    return roomLeft;
}

/// Marks each line of the run of Thai, Lao, Khmer or Myanmar that the next line goes on under, where nothing sets the
/// next line off, as ending at a space where it left room for the whole phrase that the next line begins with, up to
/// its first space: a producer that broke the line inside that phrase, wherever its dictionary finds the words, would
/// have set the rest of the phrase on the line, as it fitted. So a line broke at the space before a phrase that did
/// not fit with that space, however its producer breaks these scripts. A line spread to its column by justification
/// had its room in the gaps widened past those of the lines that end short; the room must exceed the phrase by more
/// than the positions of the glyphs round, as a typesetter breaks before a word that overfills its line by less.
void markRoomForPhrase(std::span<PdfBox> lines) {
    if (!goesOnIn(std::span<const PdfBox>(lines), partsPhrasesWithSpaces))
        return;
    const RunShape shape(lines);
    const double plainGap = plainGapOf(lines, shape.margin);
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        PdfBox& line = lines[at];
        const PdfBox& next = lines[at + 1];
        if (!partsPhrasesWithSpaces(utf8_lastCharacter(line.text)) ||
            !partsPhrasesWithSpaces(utf8_firstCharacter(next.text)) || next.words.size() < 2 ||
            shape.setsOff(line, next))
            continue;
        const auto [gaps, count] = gapsOf(line);
        const PdfBox::Word& phrase = next.words.front();
        const double end = shape.column - line.rect.right;
        const double room = end > line.fontSize || !std::isfinite(plainGap)
                                ? end
                                : end + std::max(0.0, gaps - plainGap * static_cast<double>(count));
        line.endsAtSpace = room > phrase.right - phrase.left + line.fontSize * roundingOfPositions;
    }
}

} // namespace

void markPhraseEndsAtSpaces(std::span<PdfBox> boxes) {
    forEachRun(boxes, [](std::span<PdfBox> run) { markRoomForPhrase(run); });
}

bool breaksPhrasesOnlyAtSpaces(std::span<const PdfBox> boxes) {
    LineEnds ends;
    const bool breakSpacesGiven = std::ranges::any_of(boxes, &PdfBox::spaceGivenAtEnd);
    forEachRun(boxes, [&](std::span<const PdfBox> run) { measure(run, breakSpacesGiven, ends); });
    return ends.showBreaksAtSpacesOnly();
}

bool breaksHangulOnlyAtSpaces(std::span<PdfBox> boxes) {
    bool roomLeft = false;
    forEachRun(boxes, [&](std::span<PdfBox> run) { roomLeft = leavesRoomForSyllable(run) || roomLeft; });
    return roomLeft;
}

} // namespace ust
