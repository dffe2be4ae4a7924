/// A colour, and the text form in which theme records keep it. Plain values for any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lq {

/// Every component runs from 0 to 1.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    /// From 0xRRGGBB.
    static constexpr Colour fromRgb(int rgb) {
        return {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
    static Colour fromHsb(double hue, double saturation, double brightness, double alpha = 1);

    int rgb() const;
    /// "#RRGGBB".
    std::string hex() const;
    /// "rgba:" and the four components, with 17 decimals each.
    std::string json_stringValue() const;

    bool operator==(const Colour&) const = default;
};

/// Reads the forms "rgba:", "hsba:" and "wa:". A missing number counts as 0; any other form gives none.
std::optional<Colour> json_color(std::string_view text);

} // namespace lq
