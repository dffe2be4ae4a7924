#include "office/pdf_paragraph_direction.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

/// How far apart, in the line's font size, two edges that line up lie at most, and two that do not at least.
constexpr double sameEdge = 0.5;
constexpr double otherEdge = 1;
/// How far below or above the line before it the next line of its paragraph stands at most, in line heights.
constexpr double furthestLine = 2;

enum class Strong { None, LeftToRight, RightToLeft };

Strong strongOf(char32_t code) {
    switch (u_charDirection(static_cast<UChar32>(code))) {
    case U_LEFT_TO_RIGHT:
        return Strong::LeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Strong::RightToLeft;
    default:
        return Strong::None;
    }
}

/// What a line of upright, level words tells of itself: where it stands and which way it reads.
struct Told {
    PdfRect extent;
    double size = 0;
    bool holdsRightToLeft = false;
    /// Its letters at both of its ends are right-to-left ones, or the file draws it from its right end.
    bool readsFromTheRight = false;
    /// A sentence ends at its right end after a left-to-right letter, as a line that reads from the left ends: in a
    /// line that reads from the right, the stop after a Latin word stands at its left end.
    bool endsFromTheLeft = false;
};

/// Where no letter of the line reads from the right, as on most lines of a book, the line tells nothing: neither it
/// nor those beside it are judged by it.
std::optional<Told> toldBy(const PdfLine& line) {
    // No letter before the Hebrew block reads from the right.
    constexpr char32_t firstRightToLeft = 0x0590;
    const auto rightToLeft = [](const PdfCharacter& c) {
        return c.code >= firstRightToLeft && strongOf(c.code) == Strong::RightToLeft;
    };
    if (line.words.empty() || line.words.front().rotation != 0 ||
        std::ranges::none_of(
            line.words, [&](const PdfLineWord& word) { return std::ranges::any_of(word.characters, rightToLeft); }))
        return std::nullopt;
    Told told{.extent = line.words.front().characters.front().box, .size = line.words.front().fontSize};
    Strong leftmost = Strong::None;
    Strong rightmost = Strong::None;
    double leftmostAt = 0;
    double rightmostAt = 0;
    const PdfCharacter* firstDrawn = nullptr;
    const PdfCharacter* rightEnd = nullptr;
    for (const PdfLineWord& word : line.words) {
        for (const PdfCharacter& character : word.characters) {
            if (!std::isfinite(character.box.width() + character.box.height()))
                continue;
            told.extent = told.extent.enclosing(character.box);
            if (!rightEnd || character.box.right > rightEnd->box.right)
                rightEnd = &character;
            const Strong strong = strongOf(character.code);
            if (strong == Strong::None)
                continue;
            told.holdsRightToLeft = told.holdsRightToLeft || strong == Strong::RightToLeft;
            if (leftmost == Strong::None || character.box.left < leftmostAt) {
                leftmost = strong;
                leftmostAt = character.box.left;
            }
            if (rightmost == Strong::None || character.box.right > rightmostAt) {
                rightmost = strong;
                rightmostAt = character.box.right;
            }
        }
        if (word.drawn == 0 && !word.characters.empty())
            firstDrawn = &word.characters.front();
    }
    const bool drawnFromTheRight = line.words.size() > 1 && firstDrawn &&
                                   firstDrawn->box.left + firstDrawn->box.right > told.extent.left + told.extent.right;
    told.readsFromTheRight =
        told.holdsRightToLeft &&
        (drawnFromTheRight || (leftmost == Strong::RightToLeft && rightmost == Strong::RightToLeft));
    told.endsFromTheLeft = !drawnFromTheRight && rightmost == Strong::LeftToRight && rightEnd &&
                           std::u32string_view(U".!?").find(rightEnd->code) != std::u32string_view::npos;
    return told;
}

/// Whether two lines stand one above the other in a column, right-aligned, as lines of a paragraph set from the
/// right do, and not aligned on the left as those of a justified one are.
bool setFromTheRightTogether(const Told& a, const Told& b) {
    const double size = std::max(a.size, b.size);
    const double height = std::max(a.extent.height(), b.extent.height());
    const bool inColumn = a.extent.left < b.extent.right && b.extent.left < a.extent.right;
    const bool near =
        std::abs((a.extent.top + a.extent.bottom) - (b.extent.top + b.extent.bottom)) / 2 <= furthestLine * height;
    return inColumn && near && std::abs(a.extent.right - b.extent.right) <= sameEdge * size &&
           std::abs(a.extent.left - b.extent.left) >= otherEdge * size;
}

} // namespace

void markRightToLeftParagraphs(std::vector<PdfLine>& lines) {
    std::vector<std::optional<Told>> told;
    told.reserve(lines.size());
    for (const PdfLine& line : lines)
        told.push_back(toldBy(line));
    const auto readsFromTheRight = [&](std::size_t at) {
        return told[at] && (told[at]->readsFromTheRight || lines[at].inRightToLeftParagraph);
    };
    // Forward, then back, so that a paragraph's first line may tell those after it and its last those before it.
    for (const bool forward : {true, false}) {
        for (std::size_t step = 1; step < lines.size(); ++step) {
            const std::size_t at = forward ? step : lines.size() - 1 - step;
            const std::size_t beside = forward ? at - 1 : at + 1;
            if (told[at] && told[at]->holdsRightToLeft && !told[at]->endsFromTheLeft && !readsFromTheRight(at) &&
                readsFromTheRight(beside) && setFromTheRightTogether(*told[at], *told[beside]))
                lines[at].inRightToLeftParagraph = true;
        }
    }
}

} // namespace ust
