/// The contrast of two colours, as WCAG defines it, for tests that measure what the screen shows.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace test {

/// Red, green and blue, from 0 to 255.
using Rgb = std::array<int, 3>;

inline double contrast(const Rgb& one, const Rgb& other) {
    const auto luminance = [](const Rgb& rgb) {
        constexpr std::array weights{0.2126, 0.7152, 0.0722};
        double sum = 0;
        for (std::size_t index = 0; index < rgb.size(); ++index) {
            const double c = rgb[index] / 255.0;
            sum += weights[index] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    // std::minmax of two values gives references, which must not be to temporaries.
    const double first = luminance(one);
    const double second = luminance(other);
    const auto [darker, lighter] = std::minmax(first, second);
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace test
