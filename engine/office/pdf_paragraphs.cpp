#include "office/pdf_paragraphs.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ust {
namespace {

// In points.
constexpr double sameMarginTolerance = 4;
/// The narrowest gap between two cells of a row, as between two boxes on one line.
constexpr double cellGap = 15;
/// How far apart the cells of two rows of a table begin or end at most, to stand in one column.
constexpr double sameColumnTolerance = 2;

constexpr std::size_t fewestLinesToJudge = 6;
/// How much further than usual two lines lie apart where a paragraph ends or begins.
constexpr double paragraphDistance = 1.1;
constexpr double evenSpacingTolerance = 0.05;
/// As parts of the height of a line: how much wider than the usual gap between lines the gap before a paragraph is,
/// how far a first line is indented at most, and how far below the line before it a line of the same column lies at
/// most.
constexpr double widerLineGap = 0.25;
constexpr double widestIndent = 6;
constexpr double furthestLine = 3;

/// Boxes that stand side by side on one line of the page. Where the line reads from the right, its places along the
/// line are taken from the page's right edge, so that the rules of a paragraph hold as they do from the left: its
/// first line indented from the right, its last line short at the left.
struct Line {
    struct Cell {
        double left;
        double right;
    };

    std::size_t firstBox;
    std::size_t endBox;
    bool rightToLeft;
    /// Where it stands on the page.
    PdfRect shown;
    /// The same, along the line in the direction in which it is read.
    PdfRect rect;
    /// Stretches of words set far apart from each other, as a table's cells or the words of a very loose line are.
    std::vector<Cell> cells;
    std::vector<Cell> words;
};

PdfRect alongLine(const PdfRect& rect, bool rightToLeft) {
    return rightToLeft ? PdfRect{-rect.right, rect.top, -rect.left, rect.bottom} : rect;
}

Line::Cell alongLine(const PdfBox::Word& word, bool rightToLeft) {
    return rightToLeft ? Line::Cell{-word.right, -word.left} : Line::Cell{word.left, word.right};
}

void addCells(Line& line, const PdfBox& box) {
    for (const PdfBox::Word& shown : box.words) {
        const Line::Cell word = alongLine(shown, line.rightToLeft);
        line.words.push_back(word);
        if (line.cells.empty() || word.left - line.cells.back().right >= cellGap)
            line.cells.push_back(word);
        line.cells.back().right = std::max(line.cells.back().right, word.right);
    }
}

bool level(const PdfRect& a, const PdfRect& b) {
    const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return overlap > std::min(a.height(), b.height()) / 2;
}

/// Whether it holds a letter of either direction: a line of digits and signs alone reads as its paragraph does.
bool tellsDirection(const PdfBox& box) {
    const std::string& text = box.text;
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        const UCharDirection direction = u_charDirection(code);
        if (direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC)
            return true;
    }
    return false;
}

std::vector<Line> linesOf(const std::vector<PdfBox>& boxes) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!lines.empty() && level(boxes[i - 1].rect, boxes[i].rect)) {
            Line& line = lines.back();
            line.endBox = i + 1;
            line.shown = enclosing(line.shown, boxes[i].rect);
            line.rect = alongLine(line.shown, line.rightToLeft);
        } else {
            const bool rightToLeft =
                tellsDirection(boxes[i]) || lines.empty() ? boxes[i].rightToLeft : lines.back().rightToLeft;
            lines.push_back({i, i + 1, rightToLeft, boxes[i].rect, alongLine(boxes[i].rect, rightToLeft), {}, {}});
        }
        addCells(lines.back(), boxes[i]);
    }
    return lines;
}

/// How a page's lines lie to each other, in whole points. The distance is taken between their right ends, so that the
/// short last line of a paragraph stands out as much as a gap does.
class Spacing {
public:
    explicit Spacing(const std::vector<Line>& lines) : lines_(lines) {
        if (lines.size() < fewestLinesToJudge)
            return;
        for (const Line& line : lines)
            averageHeight_ += line.rect.height();
        averageHeight_ = std::trunc(averageHeight_ / static_cast<double>(lines.size()));

        const auto level = [](const PdfRect& rect) { return std::trunc(rect.top - rect.height() / 2); };
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const PdfRect& a = lines[i - 1].rect;
            const PdfRect& b = lines[i].rect;
            distances_.push_back(std::trunc(std::hypot(level(a) - level(b), a.right - b.right)));
        }
        std::vector<double> sorted = distances_;
        std::ranges::sort(sorted);
        median_ = sorted[sorted.size() / 2];

        std::vector<double> lineGaps;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (const auto gap = lineGap(i))
                lineGaps.push_back(*gap);
        }
        if (!lineGaps.empty()) {
            std::ranges::nth_element(lineGaps, lineGaps.begin() + std::ssize(lineGaps) / 2);
            usualLineGap_ = lineGaps[lineGaps.size() / 2];
        }
    }

    /// Set off from the line before it by a wider gap than that between the page's lines.
    bool hasWiderGap(std::size_t line) const {
        const auto gap = line == 0 || distances_.empty() ? std::nullopt : lineGap(line);
        return gap && usualLineGap_ && *gap - *usualLineGap_ > widerLineGap * averageHeight_;
    }

    /// Set off by a wider gap, or indented from the lines before and after it, as a paragraph's first line is.
    bool isSetOff(std::size_t line) const {
        if (distances_.empty() || line == 0)
            return false;
        if (!lineGap(line))
            return false;
        if (hasWiderGap(line))
            return true;
        const auto margin = [&](std::size_t at) { return lines_[at].rect.left; };
        const double indent = margin(line) - margin(line - 1);
        const bool backAfter = line + 1 < lines_.size() && lineGap(line + 1) &&
                               std::abs(margin(line + 1) - margin(line - 1)) <= sameMarginTolerance;
        return indent > sameMarginTolerance && indent <= widestIndent * averageHeight_ && backAfter;
    }

    bool isFarFromPrevious(std::size_t line) const {
        return line > 0 && !distances_.empty() && distances_[line - 1] > median_ * paragraphDistance;
    }

    /// Far from the line before it, indented or set off from it, and not merely one of a widely spaced series.
    bool beginsParagraph(std::size_t line) const {
        if (!isFarFromPrevious(line) || line == distances_.size())
            return false;
        const PdfRect& previous = lines_[line - 1].rect;
        const PdfRect& rect = lines_[line].rect;
        const bool aligned = std::trunc(std::abs(rect.left - previous.left)) <= sameMarginTolerance &&
                             std::trunc(std::abs(rect.top - previous.bottom)) <= averageHeight_;
        const bool even = std::abs(distances_[line - 1] - distances_[line]) < distances_[line] * evenSpacingTolerance;
        return !aligned && !even;
    }

private:
    /// From the bottom of the line before to its top, where it is the next line of the same column.
    std::optional<double> lineGap(std::size_t line) const {
        // A line before the first is none: asking for it is a fault, told at once.
        const PdfRect& previous = lines_.at(line - 1).shown;
        const PdfRect& rect = lines_[line].shown;
        const double gap = rect.top - previous.bottom;
        const bool overlapping = rect.left < previous.right && previous.left < rect.right;
        if (!overlapping || gap < -averageHeight_ / 2 || gap > furthestLine * averageHeight_)
            return std::nullopt;
        return gap;
    }

    const std::vector<Line>& lines_;
    /// From each line to the next.
    std::vector<double> distances_;
    double averageHeight_ = 0;
    double median_ = 0;
    std::optional<double> usualLineGap_;
};

std::string_view firstWordOf(const PdfBox& box) {
    return std::string_view(box.text).substr(0, box.text.find(' '));
}

/// Such as "3.", "12)", "b)", "(iv)".
bool isEnumerator(std::string_view word) {
    constexpr std::size_t longestNumber = 2;
    constexpr std::size_t longestRomanNumber = 4;
    if (word.size() < 2 || (word.back() != '.' && word.back() != ')'))
        return false;
    word.remove_suffix(1);
    if (word.front() == '(')
        word.remove_prefix(1);
    const auto all = [&](auto test) { return !word.empty() && std::ranges::all_of(word, test); };
    return (word.size() <= longestNumber && all([](char c) { return c >= '0' && c <= '9'; })) ||
           (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') ||
           (word.size() <= longestRomanNumber && all([](char c) { return c == 'i' || c == 'v' || c == 'x'; }));
}

bool endsSentence(const PdfBox& box) {
    return !box.text.empty() && std::string_view(".:;!?").find(box.text.back()) != std::string_view::npos;
}

bool inColumn(const Line::Cell& a, const Line::Cell& b) {
    return std::abs(a.left - b.left) <= sameColumnTolerance || std::abs(a.right - b.right) <= sameColumnTolerance;
}

/// A line whose cells stand closer than those of the row beside it, as a table's head may: it begins in the row's
/// first column, reaches no further than the row, and a word that stands apart begins in its second column.
bool fitsRow(const Line& line, const Line& row) {
    if (line.words.size() < 2 || !inColumn(line.words.front(), row.cells.front()) ||
        line.rect.right > row.rect.right + sameColumnTolerance)
        return false;
    for (std::size_t word = 1; word < line.words.size(); ++word) {
        const bool apart = line.words[word].left - line.words[word - 1].right >= cellGap / 2;
        if (apart && std::abs(line.words[word].left - row.cells[1].left) <= sameColumnTolerance)
            return true;
    }
    return false;
}

/// A table's rows: lines of several cells, one below the other, whose second cells stand in one column. The items of a
/// list whose signs stand apart from their text are none.
bool isRow(const std::vector<Line>& lines, const std::vector<bool>& labelled, std::size_t line) {
    const auto inOneColumn = [&](std::size_t a, std::size_t b) {
        const Line& first = lines[a];
        const Line& second = lines[b];
        if (labelled[a] || labelled[b] || (first.cells.size() < 2 && second.cells.size() < 2))
            return false;
        if (first.cells.size() < 2)
            return fitsRow(first, second);
        if (second.cells.size() < 2)
            return fitsRow(second, first);
        return inColumn(first.cells[1], second.cells[1]);
    };
    return (line > 0 && inOneColumn(line - 1, line)) || (line + 1 < lines.size() && inOneColumn(line, line + 1));
}

/// Whether the line begins with the sign or the number of an item of a list.
bool isLabelled(const std::vector<PdfBox>& boxes, const Line& line) {
    const PdfBox& box = boxes[line.firstBox];
    return box.bulleted || isEnumerator(firstWordOf(box));
}

/// Where the lines of an item of a list go on: at the margin of its text, after its sign or number.
struct ItemMargin {
    double at;
    /// Where the sign stands to the right of the text, as it does in a list that reads from the right.
    bool fromTheRight;

    bool holds(const Line& line) const {
        return std::abs((fromTheRight ? line.rect.right : line.rect.left) - at) <= sameMarginTolerance;
    }
};

/// The margin of an item's text, if the line begins an item. A number begins one where a sentence or another item ends
/// before it, not where a sentence that goes on over lines holds it.
std::optional<ItemMargin> itemMarginOf(const std::vector<PdfBox>& boxes, const std::vector<Line>& lines,
                                       std::size_t line, bool afterItem) {
    const std::size_t first = lines[line].firstBox;
    const PdfBox& box = boxes[first];
    if (!isLabelled(boxes, lines[line]) ||
        (!box.bulleted && first > 0 && !afterItem && !endsSentence(boxes[first - 1])))
        return std::nullopt;
    if (box.words.size() < 2 && lines[line].cells.size() < 2)
        return std::nullopt;
    const Line::Cell sign = lines[line].words.front();
    const Line::Cell text =
        box.words.size() > 1 ? alongLine(box.words[1], lines[line].rightToLeft) : lines[line].cells[1];
    const bool fromTheRight = sign.left > text.left;
    return ItemMargin{fromTheRight ? text.right : text.left, fromTheRight};
}

/// Back at the margin after the indented first line of a paragraph, which is full, and may stand out to the right as
/// far as a short line falls short.
bool isSecondLine(const std::vector<Line>& lines, const std::vector<bool>& starts, std::size_t line) {
    if (line == 0 || !starts[lines[line - 1].firstBox])
        return false;
    const PdfRect& first = lines[line - 1].rect;
    const PdfRect& rect = lines[line].rect;
    const bool backAtMargin = line == 1 || std::abs(rect.left - lines[line - 2].rect.left) <= sameMarginTolerance;
    return first.left - rect.left > sameMarginTolerance && first.right >= rect.right - sameMarginTolerance &&
           backAtMargin;
}

} // namespace

std::vector<bool> paragraphStarts(const std::vector<PdfBox>& boxes) {
    std::vector<bool> starts(boxes.size(), false);
    const std::vector<Line> lines = linesOf(boxes);
    const Spacing spacing(lines);
    std::vector<bool> labelled;
    for (const Line& line : lines)
        labelled.push_back(isLabelled(boxes, line));
    // While lines go on with an item of a list, where they go on.
    bool inItem = false;
    ItemMargin itemMargin{};
    bool justBroke = false;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::optional<ItemMargin> item = itemMarginOf(boxes, lines, line, inItem);
        const bool continuesItem = !item && inItem && itemMargin.holds(lines[line]);
        const bool structured = item || (inItem && !continuesItem) || isRow(lines, labelled, line) ||
                                (line > 0 && isRow(lines, labelled, line - 1));
        // A paragraph reads in one direction: a line that reads the other way from the one before it, as an English
        // line among Hebrew ones does, begins a paragraph of its own.
        const bool turns = line > 0 && lines[line].rightToLeft != lines[line - 1].rightToLeft;
        bool begins = false;
        if (structured || turns)
            begins = true;
        else if (continuesItem)
            begins = spacing.hasWiderGap(line);
        else
            begins = justBroke || (!isSecondLine(lines, starts, line) && spacing.beginsParagraph(line)) ||
                     spacing.isSetOff(line);
        // A full line is far from a first line that stands out, not short itself.
        const bool full = isSecondLine(lines, starts, line) && line + 1 < lines.size() &&
                          std::abs(lines[line].rect.right - lines[line + 1].rect.right) <= sameMarginTolerance;
        justBroke = !begins && !continuesItem && !full && spacing.isFarFromPrevious(line);
        if (item)
            itemMargin = *item;
        inItem = item || continuesItem;
        starts[lines[line].firstBox] = begins || line == 0;
    }
    return starts;
}

} // namespace ust
