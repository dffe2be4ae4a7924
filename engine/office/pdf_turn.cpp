#include "office/pdf_turn.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ust {

using platform::PdfRect;
using platform::PdfWord;

PdfTurn PdfTurn::of(const platform::PdfPageText& text) {
    std::array<std::size_t, 4> letters{};
    for (const PdfWord& word : text.words)
        letters[static_cast<std::size_t>(word.rotation & 3)] += word.characters.size();
    PdfTurn turn;
    const auto most = std::ranges::max_element(letters);
    // Only where more of the page's letters run that way than from the left.
    if (*most > letters[0]) {
        turn.quarters_ = static_cast<int>(most - letters.begin());
        turn.width_ = text.width;
        turn.height_ = text.height;
    }
    return turn;
}

PdfRect PdfTurn::turned(const PdfRect& rect, bool back) const {
    if (!std::isfinite(rect.width() + rect.height()))
        return rect;
    // A point of the page as shown, in the frame where the lines run from the left: for a quarter turn clockwise the
    // lines run down the page and follow each other leftwards.
    const auto forth = [&](double x, double y) -> std::pair<double, double> {
        switch (quarters_) {
        case 1:
            return {y, width_ - x};
        case 2:
            return {width_ - x, height_ - y};
        case 3:
            return {height_ - y, x};
        default:
            return {x, y};
        }
    };
    const auto backwards = [&](double x, double y) -> std::pair<double, double> {
        switch (quarters_) {
        case 1:
            return {width_ - y, x};
        case 2:
            return {width_ - x, height_ - y};
        case 3:
            return {y, height_ - x};
        default:
            return {x, y};
        }
    };
    const auto [x1, y1] = back ? backwards(rect.left, rect.top) : forth(rect.left, rect.top);
    const auto [x2, y2] = back ? backwards(rect.right, rect.bottom) : forth(rect.right, rect.bottom);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void PdfTurn::level(platform::PdfPageText& text) const {
    for (PdfWord& word : text.words)
        word.rotation = (word.rotation - quarters_ + 4) & 3;
    text.moveEveryPlace([this](const PdfRect& rect) { return turned(rect, false); });
    if (quarters_ % 2 != 0)
        std::swap(text.width, text.height);
}

void PdfTurn::restore(std::vector<PdfBox>& boxes) const {
    for (PdfBox& box : boxes) {
        // A word's stretch is where it stands across the page as shown: on a line that runs down it, the line's.
        for (PdfBox::Word& word : box.words) {
            const PdfRect shown = turned({word.left, box.rect.top, word.right, box.rect.bottom}, true);
            word.left = static_cast<float>(shown.left);
            word.right = static_cast<float>(shown.right);
        }
        box.rect = turned(box.rect, true);
    }
}

} // namespace ust
