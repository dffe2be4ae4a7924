#include "office/pdf_fractions.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

namespace ust {
namespace {

using platform::PdfRect;

/// How far apart two glyphs that touch stand at most, as a part of their size.
constexpr double touchingGap = 0.05;

/// Where a level line that may be a fraction's numerator or denominator stands, and the size of its largest print.
struct Term {
    PdfRect extent;
    double fontSize = 0;
};

std::optional<Term> termOf(const PdfLine& line) {
    if (line.words.empty() || line.goesOnFromLineBefore)
        return std::nullopt;
    Term term{extentOf(line.words.front())};
    for (const PdfLineWord& word : line.words) {
        if (word.rotation != 0)
            return std::nullopt;
        term.extent = term.extent.enclosing(extentOf(word));
        term.fontSize = std::max(term.fontSize, word.fontSize);
    }
    return term;
}

/// Whether the denominator stands under the numerator, close, and the two centred on each other: the narrower stands
/// nearer the middle of the wider than its start, where a letter's upper and lower scripts begin alike.
bool standsUnder(const Term& numerator, const Term& denominator) {
    const PdfRect& over = numerator.extent;
    const PdfRect& under = denominator.extent;
    const double size = std::max(numerator.fontSize, denominator.fontSize);
    const double offCentre = std::abs((over.left + over.right) - (under.left + under.right)) / 2;
    const double inset = std::abs(over.width() - under.width()) / 2;
    return under.middle() > over.bottom && over.middle() < under.top && under.top - over.bottom < size &&
           offCentre <= inset / 2 + touchingGap * size;
}

/// How far the word of a line of text stands from the fraction, `before` it or after it, where it stands level with
/// it: its letters' middle, where the fraction's bar stands, between the middles of the numerator and the denominator,
/// and its print larger than theirs. A displayed formula sets its fractions in its own size: there the word before
/// ends with a sign of mathematics, as "=" or "+", or its letters' middle stands between the two terms, as that of
/// the words after the fraction does.
std::optional<double> gapBeside(const PdfLineWord& word, const Term& numerator, const Term& denominator, bool before) {
    const double size = std::max(numerator.fontSize, denominator.fontSize);
    if (word.rotation != 0 || word.characters.empty())
        return std::nullopt;
    const PdfRect rect = extentOf(word);
    const double middle = rect.middle();
    if (middle <= numerator.extent.middle() || middle >= denominator.extent.middle())
        return std::nullopt;
    if (size > fractionSize * word.fontSize) {
        const bool sign = before && u_charType(static_cast<UChar32>(word.characters.back().code)) == U_MATH_SYMBOL;
        const bool straddles = numerator.extent.bottom <= middle && denominator.extent.top >= middle;
        if (!sign && !straddles)
            return std::nullopt;
    }
    const double left = std::min(numerator.extent.left, denominator.extent.left);
    const double right = std::max(numerator.extent.right, denominator.extent.right);
    return before ? left - rect.right : rect.left - right;
}

} // namespace

void keepFractionsInTheirLines(std::vector<PdfLine>& lines) {
    // Each line is measured once, as the denominator of the pair before it and then as the numerator of its own.
    std::optional<Term> next = lines.empty() ? std::nullopt : termOf(lines.front());
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        const std::optional<Term> numerator = next;
        const std::optional<Term> denominator = next = termOf(lines[at + 1]);
        if (!numerator || !denominator || !standsUnder(*numerator, *denominator))
            continue;
        PdfLine* before = at > 0 ? &lines[at - 1] : nullptr;
        PdfLine* after = at + 2 < lines.size() ? &lines[at + 2] : nullptr;
        const PdfLineWord* last = before && !before->words.empty() ? &before->words.back() : nullptr;
        const std::optional<double> gapBefore = last ? gapBeside(*last, *numerator, *denominator, true) : std::nullopt;
        // A letter's upper and lower scripts touch it; a fraction stands clear of the word before it.
        if (gapBefore && *gapBefore <= touchingGap * last->fontSize)
            continue;
        const double size = std::max(numerator->fontSize, denominator->fontSize);
        const bool textBefore = gapBefore && *gapBefore < last->fontSize;
        const std::optional<double> gapAfter = after && !after->words.empty() && !after->goesOnFromLineBefore
                                                   ? gapBeside(after->words.front(), *numerator, *denominator, false)
                                                   : std::nullopt;
        const bool textAfter = gapAfter && *gapAfter > -size / 4 && *gapAfter < after->words.front().fontSize;
        if (!textBefore && !textAfter)
            continue;
        for (PdfLine* part : {textBefore ? &lines[at] : nullptr, &lines[at + 1], textAfter ? after : nullptr}) {
            if (part) {
                part->goesOnFromLineBefore = true;
                part->inText = true;
            }
        }
        // The denominator is no numerator, and the line after it goes on from it now.
        ++at;
        next = at + 1 < lines.size() ? termOf(lines[at + 1]) : std::nullopt;
    }
}

} // namespace ust
