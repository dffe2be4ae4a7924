#include "office/pdf_limits.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

/// A limit is set in a smaller size than its operator: a formula's scripts in about seven tenths of its own.
constexpr double largestLimitSize = 0.85;
/// How far above or below its operator a limit stands at most, in the operator's size, and how wide it is at most, in
/// its measure.
constexpr double farthestLimit = 2;
constexpr double widestLimit = 6;
/// How far from the end of its stack the rest of a formula begins at most, in the operator's measure.
constexpr double farthestRest = 2;
/// How wide a displayed big symbol of TeX is at least, and how high its box at most, in its font's size.
constexpr double displayedSymbolWidth = 1.2;
constexpr double displayedSymbolHeight = 0.8;
/// How far the ink of a big symbol of TeX in its form for a line of text reaches at most, in its font's size: the sum's
/// reaches 1, the integral's 1.1, and those displayed 1.4 and more.
constexpr double textSymbolInk = 1.25;
/// How many lines before or after its operator's a file draws a limit at most: the upper limit is drawn first.
constexpr std::size_t linesAround = 3;

PdfRect extentOf(const PdfLine& line) {
    PdfRect extent = extentOf(line.words.front());
    for (const PdfLineWord& word : line.words)
        extent = extent.enclosing(extentOf(word));
    return extent;
}

/// Whether the character is one of these of ASCII: each word of a page is asked, most of them letters.
bool isAmongAscii(char32_t code, std::string_view signs) {
    return code < 0x80 && signs.find(static_cast<char>(code)) != std::string_view::npos;
}

/// Whether a producer without a text map for TeX's font of big symbols gives the sign for the displayed form of a big
/// operator: "X" for the sum, "Y" the product, "Z" the integral, "I" the contour integral, "a" the coproduct, "[" and
/// "\\" the union and the intersection, "]" the multiset union, "^" and "_" the logical and and or, "K", "M" and "O"
/// the circled dot, plus and times. A letter is taken for one only where limits stand both over and under it, or where
/// it is drawn in the displayed size of that font.
bool isGivenForOperator(char32_t code) {
    return isAmongAscii(code, "XYZIaKMO[\\]^_");
}

/// Whether the glyph is the form of a big operator that a line of text holds, drawn from TeX's font of big symbols,
/// which has a box shorter than its size, as that font's measures are. A producer without a text map for that font
/// gives a sign for it: "P" for the sum, "Q" the product, "R" the integral, "H" the contour integral, "`" the
/// coproduct, "S" and "T" the union and the intersection, "U" the multiset union, "V" and "W" the logical and and or,
/// "J", "L" and "N" the circled dot, plus and times. Where the glyph's name gives the operator itself, its ink tells
/// the form: the displayed one reaches further. Either is taken for one only where its scripts stand beside it, over
/// and under its middle.
bool isGivenForTextOperator(const PdfCharacter& glyph, double fontSize) {
    if (glyph.box.height() > displayedSymbolHeight * fontSize)
        return false;
    if (isAmongAscii(glyph.code, "PQRH`STUVWJLN"))
        return true;
    return isBigOperator(glyph.code) && glyph.inked() &&
           glyph.box.height() - glyph.inkBelowTopPoints() - glyph.inkAboveBottomPoints() <= textSymbolInk * fontSize;
}

/// Whether the sign is an integral's, whose bounds may stand beside it, at its lower and upper right: of Unicode, or
/// the letter that stands for it.
bool isIntegral(char32_t code) {
    return (code >= U'\u222B' && code <= U'\u2233') || (code >= U'\u2A0B' && code <= U'\u2A1C') || code == U'Z' ||
           code == U'I';
}

/// Whether the glyph is drawn in the displayed size of TeX's font of big symbols, which gives no text map: with a box
/// shorter than its size, as the font's own measures are, and wider than a letter of its size, or an integral's. A
/// letter that stands for an operator with one limit alone, as a sum over a condition, is taken for one only so.
bool isDisplayedSymbol(const PdfLineWord& word) {
    const PdfRect extent = extentOf(word);
    return extent.height() <= displayedSymbolHeight * word.fontSize &&
           (extent.width() >= displayedSymbolWidth * word.fontSize || isIntegral(word.characters.front().code));
}

/// Whether the word is the name of an operator that a displayed formula sets upright in the text's letters with its
/// limit under it, as "lim" with what it runs to, or "max" with its condition.
bool isNamedOperator(const PdfLineWord& word) {
    // Every word of a page is asked: most are no name of three letters.
    constexpr std::size_t nameLength = 3;
    constexpr std::array<std::u32string_view, 5> names{U"lim", U"max", U"min", U"sup", U"inf"};
    if (word.characters.size() != nameLength)
        return false;
    return std::ranges::any_of(names, [&](std::u32string_view name) {
        return std::ranges::equal(word.characters, name, {}, &PdfCharacter::code);
    });
}

/// A big operator is one glyph, or a named one.
bool mayBeOperator(const PdfLineWord& word) {
    if (isNamedOperator(word))
        return true;
    if (word.characters.empty() ||
        !std::ranges::all_of(word.characters.begin() + 1, word.characters.end(), &PdfCharacter::continuesGlyph))
        return false;
    const char32_t code = word.characters.front().code;
    return isBigOperator(code) || isGivenForOperator(code) ||
           isGivenForTextOperator(word.characters.front(), word.fontSize);
}

double largestSizeOf(const PdfLine& line) {
    double largest = 0;
    for (const PdfLineWord& word : line.words)
        largest = std::max(largest, word.fontSize);
    return largest;
}

/// The smallest size that a line of the page that holds a word is set in, as the largest of its words'.
double smallestLineSize(const std::vector<PdfLine>& lines) {
    double smallest = std::numeric_limits<double>::infinity();
    for (const PdfLine& line : lines) {
        if (!line.words.empty())
            smallest = std::min(smallest, largestSizeOf(line));
    }
    return smallest;
}

/// What the search needs of each line, found once for a page.
struct LineFacts {
    PdfRect extent;
    double largestSize = 0;
    bool level = false;
};

std::vector<LineFacts> factsOf(const std::vector<PdfLine>& lines) {
    std::vector<LineFacts> facts(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const PdfLine& line = lines[index];
        if (line.words.empty())
            continue;
        LineFacts& fact = facts[index];
        fact.extent = extentOf(line);
        fact.level = std::ranges::all_of(line.words, [](const PdfLineWord& word) { return word.rotation == 0; });
        fact.largestSize = largestSizeOf(line);
    }
    return facts;
}

struct Operator {
    PdfRect extent;
    double fontSize;
    /// Its size, or the height of its box where a producer gives a smaller size and scales the glyph up.
    double measure;
    char32_t code;
};

/// The box of a letter given for a big operator in a line of text is that of its font's measures, shorter than the
/// sign: the sign reaches at least its size down from the box's top.
Operator operatorOf(const PdfCharacter& sign, double fontSize, PdfRect extent) {
    if (isGivenForTextOperator(sign, fontSize))
        extent.bottom = std::max(extent.bottom, extent.top + fontSize);
    return {extent, fontSize, std::max(fontSize, extent.height()), sign.code};
}

/// Whether the whole line stands over (or under) the operator as its limit: smaller, about centred on it, and close.
bool isLimit(const LineFacts& line, const Operator& op, bool above) {
    if (!line.level || line.largestSize > largestLimitSize * op.fontSize)
        return false;
    const PdfRect& limit = line.extent;
    const PdfRect& o = op.extent;
    const double offCentre = std::abs((limit.left + limit.right) - (o.left + o.right)) / 2;
    const double apart = above ? o.top - limit.bottom : limit.top - o.bottom;
    const bool onItsSide = apart >= -op.measure / 4;
    return onItsSide && apart <= farthestLimit * op.fontSize && limit.width() <= widestLimit * op.measure &&
           offCentre <= std::max(o.width(), op.fontSize) / 2;
}

/// Whether the whole line stands at the upper (or lower) right of an integral displayed as its bound: smaller, begun
/// within the sign or just after it, and close above (or below) it, clear of its box. The bounds of an integral in a
/// line of text stand within the line's height, and the line reads them in their place.
bool isBound(const LineFacts& line, const Operator& op, bool above) {
    if (!line.level || line.largestSize > largestLimitSize * op.fontSize)
        return false;
    const PdfRect& bound = line.extent;
    const PdfRect& o = op.extent;
    const double apart = above ? o.top - bound.bottom : bound.top - o.bottom;
    return apart >= 0 && apart <= farthestLimit * op.fontSize && bound.left >= o.left &&
           bound.left <= o.right + op.measure / 2 && bound.width() <= widestLimit * op.measure;
}

/// Whether the whole line is a script of a big operator in a line of text, as its limits beside it are: smaller, right
/// after the sign, and on its side of the sign's middle within its height.
bool isScript(const LineFacts& line, const Operator& op, bool above) {
    if (!line.level || line.largestSize > largestLimitSize * op.fontSize)
        return false;
    const PdfRect& script = line.extent;
    const PdfRect& o = op.extent;
    const double middle = (o.top + o.bottom) / 2;
    const double scriptMiddle = (script.top + script.bottom) / 2;
    const bool onItsSide =
        above ? scriptMiddle < middle && script.bottom > o.top && script.top >= o.top - op.measure
              : scriptMiddle > middle && script.top < o.bottom && script.bottom <= o.bottom + op.measure;
    // The lower script of a slanted integral begins back under its sign.
    const bool besideIt = above || !isIntegral(op.code)
                              ? std::abs(script.left - o.right) <= op.measure / 4
                              : script.left > o.left && script.left <= o.right + op.measure / 4;
    return onItsSide && besideIt && script.width() <= widestLimit * op.measure;
}

/// Where the stack of an operator and its limits ends along the line, and the band between its limits.
struct Stack {
    double right;
    double bandTop;
    double bandBottom;
    double top;
    double bottom;
};

/// Whether the line holds more of the formula: after the stack, within its height.
bool continuesFormula(const LineFacts& line, const Operator& op, const Stack& stack) {
    const PdfRect& rest = line.extent;
    return line.level && rest.left >= stack.right - op.measure / 4 && rest.top >= stack.top - op.measure / 2 &&
           rest.bottom <= stack.bottom + op.measure / 2;
}

/// Whether the line begins with the rest of the formula: level with the operator, between its limits, right after
/// the stack, or after the operator alone where its limits reach out past it over the rest. A big delimiter stands
/// where its ink does, which TeX hangs from its box down beside what it encloses, as the upper number of a binomial
/// coefficient.
bool isRest(const PdfLine& line, const Operator& op, const Stack& stack) {
    if (line.words.empty() || line.goesOnFromLineBefore || line.words.front().rotation != 0)
        return false;
    const PdfRect first = inkedExtentOf(line.words.front());
    const double middle = (first.top + first.bottom) / 2;
    return middle > stack.bandTop && middle < stack.bandBottom && first.left >= op.extent.right - op.measure / 4 &&
           first.left <= stack.right + farthestRest * op.measure;
}

/// The end of the run of lines that goes on from the one at `from`.
std::size_t endOfRun(const std::vector<PdfLine>& lines, std::size_t from) {
    std::size_t end = from + 1;
    while (end < lines.size() && lines[end].goesOnFromLineBefore)
        ++end;
    return end;
}

/// Stacks the limits of the operator at `at` in line `index`, if it has them and a formula goes on after it: the
/// operator's line up to the operator, then its lower limit, its upper limit and the rest of the formula, each going
/// on from the one before. Gives the index of the line that holds the rest of the formula.
std::optional<std::size_t> stackAt(std::vector<PdfLine>& lines, const std::vector<LineFacts>& facts, std::size_t index,
                                   std::size_t at) {
    PdfLine& line = lines[index];
    const PdfLineWord& word = line.words[at];
    // Two glyphs one over the other may be taken for a line that runs down the page: the limit over the operator.
    const bool downward = word.rotation == 1 && line.words.size() == 2 && at == 1;
    // An operator that ends a line that the next goes on from has its limits already.
    const bool hasLimits =
        at + 1 == line.words.size() && index + 1 < lines.size() && lines[index + 1].goesOnFromLineBefore;
    if ((word.rotation != 0 && !downward) || hasLimits || !mayBeOperator(word))
        return std::nullopt;
    // A named operator takes a limit under it alone.
    const bool named = isNamedOperator(word);

    const PdfRect extent = extentOf(word);
    const Operator op = operatorOf(word.characters.front(), word.fontSize, extent);
    const bool textSign = isGivenForTextOperator(word.characters.front(), word.fontSize);

    std::optional<std::size_t> over;
    std::optional<std::size_t> under;
    if (downward) {
        const PdfLineWord& limit = line.words.front();
        if (!isLimit({extentOf(limit), limit.fontSize, true}, op, true))
            return std::nullopt;
    }
    const bool integral = isIntegral(word.characters.front().code);
    const auto standsAt = [&](const LineFacts& limit, bool above) {
        return isLimit(limit, op, above) || (integral && isBound(limit, op, above));
    };
    const std::size_t first = index > linesAround ? index - linesAround : 0;
    const std::size_t last = std::min(lines.size(), index + linesAround + 1);
    for (std::size_t candidate = first; candidate < last; ++candidate) {
        if (candidate == index || lines[candidate].goesOnFromLineBefore)
            continue;
        // The nearest on each side.
        const PdfRect& limit = facts[candidate].extent;
        if (!downward && !named && standsAt(facts[candidate], true) &&
            (!over || limit.bottom > facts[*over].extent.bottom))
            over = candidate;
        if (standsAt(facts[candidate], false) && (!under || limit.top < facts[*under].extent.top))
            under = candidate;
    }
    // A lower limit of two lines, as a condition over a line of its own, goes on close under the nearest.
    std::optional<std::size_t> underMore;
    for (std::size_t candidate = first; under && candidate < last; ++candidate) {
        const PdfRect& limit = facts[candidate].extent;
        const PdfRect& nearest = facts[*under].extent;
        if (candidate != index && candidate != under && !lines[candidate].goesOnFromLineBefore &&
            isLimit(facts[candidate], op, false) && limit.top > nearest.top &&
            limit.top - nearest.bottom <= nearest.height() / 2 &&
            (!underMore || limit.top < facts[*underMore].extent.top))
            underMore = candidate;
    }
    // A sign of Unicode in a line of text has its limits beside it, as scripts.
    bool inText = false;
    if (!over && !under && !downward && !named && (isBigOperator(word.characters.front().code) || textSign)) {
        for (std::size_t candidate = first; candidate < last; ++candidate) {
            if (candidate == index || lines[candidate].goesOnFromLineBefore)
                continue;
            if (!over && isScript(facts[candidate], op, true))
                over = candidate;
            else if (!under && isScript(facts[candidate], op, false))
                under = candidate;
        }
        inText = over || under;
    }
    const bool hasOver = downward || over;
    const char32_t code = word.characters.front().code;
    if ((!hasOver && !under) || (named && !under) ||
        (!named && u_isalpha(static_cast<UChar32>(code)) && !(hasOver && under) && !isDisplayedSymbol(word)))
        return std::nullopt;

    const PdfRect overExtent = downward ? extentOf(line.words.front()) : over ? facts[*over].extent : extent;
    const PdfRect underExtent = under ? facts[*under].extent : extent;
    const double bottom = std::max(extent.bottom, underMore ? facts[*underMore].extent.bottom : underExtent.bottom);
    // Scripts in a line of text are set close to its letters, which may reach past their inner edges: the rest of the
    // formula stands between their middles.
    // A named operator's formula goes on level with its letters, where a fraction's numerator stands out over them.
    const Stack stack{std::max({extent.right, overExtent.right, underExtent.right}),
                      named      ? extent.top - op.measure / 2
                      : !hasOver ? extent.top
                      : inText   ? overExtent.middle()
                                 : overExtent.bottom,
                      !under   ? std::max(extent.bottom, extent.top + op.measure)
                      : inText ? underExtent.middle()
                               : underExtent.top,
                      std::min(extent.top, overExtent.top), bottom};
    const bool restInLine = !downward && at + 1 < line.words.size();
    std::optional<std::size_t> rest;
    for (std::size_t candidate = index + 1; !restInLine && candidate < std::min(lines.size(), last + 1); ++candidate) {
        if (candidate != over && candidate != under && candidate != underMore && isRest(lines[candidate], op, stack)) {
            rest = candidate;
            break;
        }
    }
    if (!restInLine && !rest)
        return std::nullopt;
    // The lines drawn after it within the formula's height, as the numerator and the denominator of a fraction, and
    // the operators after it, each read with its own limits already.
    std::vector<std::size_t> more;
    const auto take = [&](std::size_t from) {
        const std::size_t end = endOfRun(lines, from);
        for (std::size_t line = from; line < end; ++line)
            more.push_back(line);
        return end;
    };
    std::size_t next = rest ? take(*rest) : index + 1;
    while (next < lines.size()) {
        if (next == over || next == under || next == underMore) {
            ++next;
            continue;
        }
        if (!continuesFormula(facts[next], op, stack))
            break;
        next = take(next);
    }
    std::vector<PdfLine> stacked;
    PdfLine& head = stacked.emplace_back();
    head.spacesDrawnOnPage = line.spacesDrawnOnPage;
    head.goesOnFromLineBefore = line.goesOnFromLineBefore;
    PdfLine tail;
    tail.spaceDrawnAtEnd = line.spaceDrawnAtEnd;
    tail.spacesDrawnOnPage = line.spacesDrawnOnPage;
    std::optional<PdfLine> overWord;
    if (downward) {
        overWord.emplace();
        overWord->spacesDrawnOnPage = line.spacesDrawnOnPage;
        overWord->words.push_back(std::move(line.words.front()));
        head.words.push_back(std::move(line.words.back()));
        for (PdfLine* part : {&head, &*overWord}) {
            part->words.front().rotation = 0;
            part->words.front().drawn = 0;
        }
    } else {
        head.paragraph = line.paragraph;
        const auto split = line.words.begin() + static_cast<std::ptrdiff_t>(at) + 1;
        head.words.assign(std::make_move_iterator(line.words.begin()), std::make_move_iterator(split));
        tail.words.assign(std::make_move_iterator(split), std::make_move_iterator(line.words.end()));
    }
    for (const std::optional<std::size_t> moved : {under, underMore}) {
        if (moved)
            stacked.push_back(std::move(lines[*moved]));
    }
    if (overWord)
        stacked.push_back(std::move(*overWord));
    if (over)
        stacked.push_back(std::move(lines[*over]));
    if (restInLine)
        stacked.push_back(std::move(tail));
    for (const std::size_t moved : more)
        stacked.push_back(std::move(lines[moved]));
    for (std::size_t part = 1; part < stacked.size(); ++part) {
        stacked[part].goesOnFromLineBefore = true;
        stacked[part].inText = stacked[part].inText || inText;
    }

    std::vector<std::size_t> taken = std::move(more);
    for (const std::optional<std::size_t> moved : {over, under, underMore}) {
        if (moved)
            taken.push_back(*moved);
    }
    std::ranges::sort(taken, std::greater<>());
    std::size_t place = index;
    for (const std::size_t moved : taken) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(moved));
        if (moved < place)
            --place;
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(place));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place), std::make_move_iterator(stacked.begin()),
                 std::make_move_iterator(stacked.end()));
    return place;
}

} // namespace

bool isBigOperator(char32_t code) {
    return code == U'\u2210' || code == U'\u220F' || code == U'\u2211' || (code >= U'\u222B' && code <= U'\u2233') ||
           (code >= U'\u22C0' && code <= U'\u22C3') || (code >= U'\u2A00' && code <= U'\u2A1C');
}

bool areScriptsOfOperator(const platform::PdfWord& sign, const platform::PdfWord& first,
                          const platform::PdfWord& second) {
    // Most words of a line are in the size of the one before them.
    if (first.fontSize > largestLimitSize * sign.fontSize || second.fontSize > largestLimitSize * sign.fontSize ||
        sign.rotation != 0 || first.rotation != 0 || second.rotation != 0 || sign.characters.empty() ||
        first.characters.empty() || second.characters.empty() ||
        !(isBigOperator(sign.characters.front().code) ||
          isGivenForTextOperator(sign.characters.front(), sign.fontSize)) ||
        !std::ranges::all_of(sign.characters.begin() + 1, sign.characters.end(), &PdfCharacter::continuesGlyph))
        return false;
    const Operator op = operatorOf(sign.characters.front(), sign.fontSize, extentOf(sign));
    const LineFacts one{extentOf(first), first.fontSize, true};
    const LineFacts other{extentOf(second), second.fontSize, true};
    return (isScript(one, op, true) && isScript(other, op, false)) ||
           (isScript(one, op, false) && isScript(other, op, true));
}

void keepLimitsWithTheirOperators(std::vector<PdfLine>& lines) {
    // Most pages hold no formula set in a smaller size beside a larger one.
    std::optional<std::vector<LineFacts>> facts;
    // A limit, a bound or a script is set smaller than its operator: a page of prose, whose every "a" may be a sign
    // given for the coproduct, has no line so small.
    double smallest = smallestLineSize(lines);
    // From the last, so that the rest of a formula holds the operators after the first already with their limits.
    for (std::size_t index = lines.size(); index-- > 0;) {
        for (std::size_t at = lines[index].words.size(); at-- > 0;) {
            const PdfLineWord& word = lines[index].words[at];
            if (!mayBeOperator(word))
                continue;
            // The limit over a sign that runs down the page with it is a word of its own line.
            if (word.rotation == 0 && smallest > largestLimitSize * word.fontSize)
                continue;
            if (!facts)
                facts = factsOf(lines);
            if (const std::optional<std::size_t> head = stackAt(lines, *facts, index, at)) {
                // Its line up to it may hold another.
                facts.reset();
                smallest = smallestLineSize(lines);
                index = *head;
            }
        }
    }
}

} // namespace ust
