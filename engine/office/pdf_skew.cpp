#include "office/pdf_skew.h"

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

using platform::PdfRect;
using platform::PdfWord;

/// As slopes of a baseline: how far from level a page is scanned at least, so that a file's rounding passes for level,
/// and at most, about 5 degrees, beyond which a line is set at an angle on purpose.
constexpr double leastSkew = 1e-4;
constexpr double steepestSkew = 0.09;

} // namespace

PdfSkew PdfSkew::of(const platform::PdfPageText& text) {
    thread_local std::vector<double> slopes;
    slopes.clear();
    for (const PdfWord& word : text.words) {
        if (word.rotation == 0 && !word.characters.empty())
            slopes.push_back(word.slope);
    }
    PdfSkew skew;
    if (slopes.empty())
        return skew;
    const auto middle = slopes.begin() + std::ssize(slopes) / 2;
    std::ranges::nth_element(slopes, middle);
    const double slope = *middle;
    if (!(std::abs(slope) >= leastSkew && std::abs(slope) <= steepestSkew))
        return skew;
    const double angle = std::atan(slope);
    skew.sine_ = std::sin(angle);
    skew.cosine_ = std::cos(angle);
    skew.middleX_ = text.width / 2;
    skew.middleY_ = text.height / 2;
    return skew;
}

std::pair<double, double> PdfSkew::turned(double x, double y, double sine) const {
    const double dx = x - middleX_;
    const double dy = y - middleY_;
    return {middleX_ + dx * cosine_ - dy * sine, middleY_ + dx * sine + dy * cosine_};
}

PdfRect PdfSkew::turned(const PdfRect& rect, double sine) const {
    if (!std::isfinite(rect.width() + rect.height()))
        return rect;
    // A glyph keeps its size about its middle.
    const auto [x, y] = turned((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, sine);
    const double halfWidth = rect.width() / 2;
    const double halfHeight = rect.height() / 2;
    return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

void PdfSkew::level(platform::PdfPageText& text) const {
    // The bullets of a list that the file draws as shapes too, with the words beside them.
    text.moveEveryPlace([this](const PdfRect& rect) { return turned(rect, -sine_); });
}

void PdfSkew::restore(std::vector<PdfBox>& boxes) const {
    for (PdfBox& box : boxes) {
        const PdfRect& rect = box.rect;
        const double middle = (rect.top + rect.bottom) / 2;
        for (PdfBox::Word& word : box.words) {
            word.left = static_cast<float>(turned(word.left, middle, sine_).first);
            word.right = static_cast<float>(turned(word.right, middle, sine_).first);
        }
        const auto [left, top] = turned(rect.left, rect.top, sine_);
        const auto [right, bottom] = turned(rect.right, rect.bottom, sine_);
        const auto [otherLeft, otherBottom] = turned(rect.left, rect.bottom, sine_);
        const auto [otherRight, otherTop] = turned(rect.right, rect.top, sine_);
        box.rect = {std::min(left, otherLeft), std::min(top, otherTop), std::max(right, otherRight),
                    std::max(bottom, otherBottom)};
    }
}

} // namespace ust
