#include "office/pdf_page.h"

#include "foundation/utf8.h"
#include "office/pdf_reading_order.h"
#include "office/pdf_redrawn.h"

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

// In points.
constexpr double sameLineTolerance = 7;
constexpr double widestGapInBox = 15;
constexpr double sameMarginTolerance = 4;

constexpr std::size_t fewestBoxesToJudge = 6;
/// How much further than usual two boxes lie apart where a paragraph ends or begins.
constexpr double paragraphDistance = 1.1;
constexpr double evenSpacingTolerance = 0.05;
/// As parts of the height of a line: how much wider than the usual gap between lines the gap before a paragraph is,
/// how far a first line is indented at most, and how far below the line before it a line of the same column lies at
/// most.
constexpr double widerLineGap = 0.25;
constexpr double widestIndent = 6;
constexpr double furthestLine = 3;

/// Typographic signs get their plain forms. Empty for a control character.
std::string plainText(char32_t character) {
    switch (character) {
    case 1: // Some producers mark a hyphen at the end of a line with one of these two.
    case 2:
    case U'\u00AD':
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
    std::string text;
    // Marks of direction tell only how to show the text.
    const bool direction = character == U'\u061C' || character == U'\u200E' || character == U'\u200F' ||
                           (character >= U'\u202A' && character <= U'\u202E') ||
                           (character >= U'\u2066' && character <= U'\u2069');
    const bool control = character < ' ' || (character >= 0x7F && character < 0xA0) || direction;
    if (!control)
        appendUtf8(text, character);
    return text;
}

PdfRect enclosing(const PdfRect& a, const PdfRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

/// Without spaces at its ends or next to each other. It has no words when the run shows nothing.
PdfBox boxOf(const std::vector<platform::PdfCharacter>& run) {
    PdfBox box;
    bool inWord = false;
    for (const platform::PdfCharacter& character : run) {
        const PdfRect& rect = character.box;
        const std::string text = plainText(character.code);
        if (text == " ")
            inWord = false;
        if (text.empty() || text == " " || !std::isfinite(rect.width() + rect.height()))
            continue;
        if (box.words.empty()) {
            box.rect = rect;
        } else if (!inWord) {
            box.text += ' ';
            ++box.length;
        }
        if (!inWord)
            box.words.push_back({box.length, static_cast<float>(rect.left), static_cast<float>(rect.right)});
        inWord = true;

        PdfBox::Word& word = box.words.back();
        word.left = std::min(word.left, static_cast<float>(rect.left));
        word.right = std::max(word.right, static_cast<float>(rect.right));
        box.rect = enclosing(box.rect, rect);
        box.text += text;
        box.length += utf8_bytePositionToCharacterPosition(text);
    }
    return box;
}

bool continuesLine(const PdfRect& line, const PdfRect& next) {
    const bool level =
        std::abs(next.bottom - line.bottom) <= sameLineTolerance || std::abs(next.top - line.top) <= sameLineTolerance;
    return level && next.left < line.right + widestGapInBox;
}

void append(PdfBox& box, const PdfBox& more) {
    box.text += ' ' + more.text;
    for (PdfBox::Word word : more.words) {
        word.offset += box.length + 1;
        box.words.push_back(word);
    }
    box.length += 1 + more.length;
    box.rect = enclosing(box.rect, more.rect);
}

/// How a page's boxes lie to each other, in whole points. The distance is taken between their right ends, so that the
/// short last line of a paragraph stands out as much as a gap does.
class Spacing {
public:
    explicit Spacing(const std::vector<PdfBox>& boxes) : boxes_(boxes) {
        if (boxes.size() < fewestBoxesToJudge)
            return;
        for (const PdfBox& box : boxes)
            averageHeight_ += box.rect.height();
        averageHeight_ = std::trunc(averageHeight_ / static_cast<double>(boxes.size()));

        const auto level = [](const PdfRect& rect) { return std::trunc(rect.top - rect.height() / 2); };
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            const PdfRect& a = boxes[i - 1].rect;
            const PdfRect& b = boxes[i].rect;
            distances_.push_back(std::trunc(std::hypot(level(a) - level(b), a.right - b.right)));
        }
        std::vector<double> sorted = distances_;
        std::ranges::sort(sorted);
        median_ = sorted[sorted.size() / 2];

        std::vector<double> lineGaps;
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            if (const auto gap = lineGap(i))
                lineGaps.push_back(*gap);
        }
        if (!lineGaps.empty()) {
            std::ranges::nth_element(lineGaps, lineGaps.begin() + std::ssize(lineGaps) / 2);
            usualLineGap_ = lineGaps[lineGaps.size() / 2];
        }
    }

    /// Set off from the box before it by a wider gap than that between the page's lines, or indented from the lines
    /// before and after it, as a paragraph's first line is.
    bool isSetOff(std::size_t box) const {
        if (distances_.empty() || box == 0)
            return false;
        const auto gap = lineGap(box);
        if (!gap)
            return false;
        if (usualLineGap_ && *gap - *usualLineGap_ > widerLineGap * averageHeight_)
            return true;
        const auto margin = [&](std::size_t at) { return boxes_[at].rect.left; };
        const double indent = margin(box) - margin(box - 1);
        const bool backAfter = box + 1 < boxes_.size() && lineGap(box + 1) &&
                               std::abs(margin(box + 1) - margin(box - 1)) <= sameMarginTolerance;
        return indent > sameMarginTolerance && indent <= widestIndent * averageHeight_ && backAfter;
    }

    bool isFarFromPrevious(std::size_t box) const {
        return box > 0 && !distances_.empty() && distances_[box - 1] > median_ * paragraphDistance;
    }

    /// Far from the box before it, indented or set off from it, and not merely one of a widely spaced series.
    bool beginsParagraph(std::size_t box) const {
        if (!isFarFromPrevious(box) || box == distances_.size())
            return false;
        const PdfRect& previous = boxes_[box - 1].rect;
        const PdfRect& rect = boxes_[box].rect;
        const bool aligned = std::trunc(std::abs(rect.left - previous.left)) <= sameMarginTolerance &&
                             std::trunc(std::abs(rect.top - previous.bottom)) <= averageHeight_;
        const bool even = std::abs(distances_[box - 1] - distances_[box]) < distances_[box] * evenSpacingTolerance;
        return !aligned && !even;
    }

private:
    /// From the bottom of the box before to its top, where it is the next line of the same column.
    std::optional<double> lineGap(std::size_t box) const {
        const PdfRect& previous = boxes_[box - 1].rect;
        const PdfRect& rect = boxes_[box].rect;
        const double gap = rect.top - previous.bottom;
        const bool overlapping = rect.left < previous.right && previous.left < rect.right;
        if (!overlapping || gap < -averageHeight_ / 2 || gap > furthestLine * averageHeight_)
            return std::nullopt;
        return gap;
    }

    const std::vector<PdfBox>& boxes_;
    /// From each box to the next.
    std::vector<double> distances_;
    double averageHeight_ = 0;
    double median_ = 0;
    std::optional<double> usualLineGap_;
};

} // namespace

std::string PdfPage::textOf(const PdfParagraph& paragraph) const {
    std::string text;
    for (std::size_t box = paragraph.firstBox; box < paragraph.endBox; ++box)
        text.append(" ").append(boxes[box].text);
    return text;
}

PdfPage PdfPageBuilder::build(int index, platform::PdfPageText text) {
    PdfPage page{index, text.width, text.height, text.label.empty() ? std::to_string(index + 1) : text.label};
    dropRedrawn(text.words);
    for (const PdfLine& line : linesOf(std::move(text.words), text.spaces, text.textless))
        addRun(page, readingOrder(line));
    buildParagraphs(page);
    return page;
}

void PdfPageBuilder::addRun(PdfPage& page, const std::vector<platform::PdfCharacter>& run) {
    PdfBox box = boxOf(run);
    if (box.words.empty())
        return;
    if (!page.boxes.empty() && continuesLine(page.boxes.back().rect, box.rect))
        return append(page.boxes.back(), box);
    box.number = ++boxCount_;
    page.boxes.push_back(std::move(box));
}

void PdfPageBuilder::buildParagraphs(PdfPage& page) {
    const Spacing spacing(page.boxes);
    std::uint32_t length = 0;
    const auto beginParagraph = [&](std::size_t box) {
        page.paragraphs.push_back({paragraphCount_++, box, box});
        length = 0;
    };

    beginParagraph(0);
    bool justBroke = false;
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
        const bool begins = !justBroke && (spacing.beginsParagraph(i) || spacing.isSetOff(i));
        if (begins)
            beginParagraph(i);
        PdfBox& box = page.boxes[i];
        box.paragraphOffset = length + 1;
        length = box.paragraphOffset + box.length;
        page.paragraphs.back().endBox = i + 1;

        justBroke = !justBroke && !begins && spacing.isFarFromPrevious(i);
        if (justBroke)
            beginParagraph(i + 1);
    }
}

} // namespace ust
