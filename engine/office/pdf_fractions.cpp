#include "office/pdf_fractions.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

namespace ust {
namespace {

using platform::PdfRect;

/// How many lines of a page the room kept for the next page holds at most: a page of more gives its room back.
constexpr std::size_t mostLinesKept = 1024;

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

/// The two lines one over the other as one term of a fraction around them, where they are a fraction themselves.
std::optional<Term> fractionOf(const std::optional<Term>& numerator, const std::optional<Term>& denominator) {
    if (!numerator || !denominator || !standsUnder(*numerator, *denominator))
        return std::nullopt;
    return Term{numerator->extent.enclosing(denominator->extent), std::max(numerator->fontSize, denominator->fontSize)};
}

/// Whether the words beside a fraction go on with it: the last word of the line before its first line, and the first
/// word of the line after its last.
struct Beside {
    bool before = false;
    bool after = false;
};

std::optional<Beside> besideOf(const std::vector<PdfLine>& lines, std::size_t first, std::size_t end,
                               const Term& numerator, const Term& denominator) {
    const PdfLine* before = first > 0 ? &lines[first - 1] : nullptr;
    const PdfLine* after = end < lines.size() ? &lines[end] : nullptr;
    const PdfLineWord* last = before && !before->words.empty() ? &before->words.back() : nullptr;
    const std::optional<double> gapBefore = last ? gapBeside(*last, numerator, denominator, true) : std::nullopt;
    // A letter's upper and lower scripts touch it; a fraction stands clear of the word before it.
    if (gapBefore && *gapBefore <= touchingGap * last->fontSize)
        return std::nullopt;
    const double size = std::max(numerator.fontSize, denominator.fontSize);
    const bool textBefore = gapBefore && *gapBefore < last->fontSize;
    const std::optional<double> gapAfter = after && !after->words.empty() && !after->goesOnFromLineBefore
                                               ? gapBeside(after->words.front(), numerator, denominator, false)
                                               : std::nullopt;
    const bool textAfter = gapAfter && *gapAfter > -size / 4 && *gapAfter < after->words.front().fontSize;
    if (!textBefore && !textAfter)
        return std::nullopt;
    return Beside{textBefore, textAfter};
}

/// A fraction of the page's lines: where its lines begin and end, and what goes on with it.
struct Fraction {
    std::size_t end = 0;
    Beside beside;
};

/// The fraction whose first line is `first`, where its numerator and denominator are lines `first` and `first + 1`,
/// or, where the words beside those two stand level with no bar between them, where the two are a fraction themselves
/// over a line or over another fraction of two lines: a display sets the fraction of fractions in its own size and
/// their terms in a smaller one, as TeX sets `\frac{\frac{a}{b}}{\frac{c}{d}}`, and the words beside it stand level
/// with its bar, between the two. So does a label over a brace, as `\overbrace` sets it over what the brace spans.
std::optional<Fraction> fractionAt(const std::vector<PdfLine>& lines, std::size_t first,
                                   const std::vector<std::optional<Term>>& terms) {
    const auto termAt = [&](std::size_t at) { return at < terms.size() ? terms[at] : std::nullopt; };
    const std::optional<Term>& numerator = terms[first];
    const std::optional<Term> over = termAt(first + 1);
    if (!numerator || !over || !standsUnder(*numerator, *over))
        return std::nullopt;
    if (const std::optional<Beside> beside = besideOf(lines, first, first + 2, *numerator, *over))
        return Fraction{first + 2, *beside};
    const std::optional<Term> upper = fractionOf(numerator, over);
    const std::optional<Term> under = termAt(first + 2);
    for (const auto& [lower, end] : {std::pair{fractionOf(under, termAt(first + 3)), first + 4}, {under, first + 3}}) {
        if (!lower || !standsUnder(*upper, *lower))
            continue;
        if (const std::optional<Beside> beside = besideOf(lines, first, end, *upper, *lower))
            return Fraction{end, *beside};
    }
    return std::nullopt;
}

} // namespace

void keepFractionsInTheirLines(std::vector<PdfLine>& lines) {
    // Each line is measured once, in room kept from page to page.
    thread_local std::vector<std::optional<Term>> terms;
    terms.clear();
    if (terms.capacity() > mostLinesKept)
        std::vector<std::optional<Term>>().swap(terms);
    for (const PdfLine& line : lines)
        terms.push_back(termOf(line));
    for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
        const std::optional<Fraction> fraction = fractionAt(lines, at, terms);
        if (!fraction)
            continue;
        for (std::size_t part = fraction->beside.before ? at : at + 1; part < fraction->end; ++part)
            lines[part].goesOnFromLineBefore = lines[part].inText = true;
        if (fraction->beside.after && fraction->end < lines.size())
            lines[fraction->end].goesOnFromLineBefore = lines[fraction->end].inText = true;
        // Its lines are no numerator, and the line after it goes on from it now.
        at = fraction->end - 1;
        if (fraction->end < lines.size())
            terms[fraction->end] = termOf(lines[fraction->end]);
    }
}

} // namespace ust
