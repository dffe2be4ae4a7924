#include "reader/colour.h"

#include "shell/text_format.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace lq {
namespace {

using Components = std::array<double, 4>;

std::optional<Components> readComponents(std::string_view list) {
    Components components{};
    for (double& component : components) {
        component = leadingNumber(list);
        const std::size_t comma = list.find(',');
        if (comma == std::string_view::npos)
            return components;
        list.remove_prefix(comma + 1);
    }
    return {};
}

} // namespace

Colour Colour::fromHsb(double hue, double saturation, double brightness, double alpha) {
    const auto channel = [&](int sector) {
        const double turn = std::fmod(sector + hue * 6, 6);
        return brightness * (1 - saturation * std::clamp(std::min(turn, 4 - turn), 0.0, 1.0));
    };
    return {channel(5), channel(3), channel(1), alpha};
}

int Colour::rgb() const {
    const auto byte = [](double component) {
        return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
    };
    return byte(red) << 16 | byte(green) << 8 | byte(blue);
}

std::string Colour::hex() const {
    std::array<char, sizeof "#RRGGBB"> text;
    g_snprintf(text.data(), text.size(), "#%06X", rgb());
    return text.data();
}

std::string Colour::json_stringValue() const {
    constexpr int decimals = 17;
    return "rgba:" + fixedPoint(red, decimals) + ',' + fixedPoint(green, decimals) + ',' + fixedPoint(blue, decimals) +
           ',' + fixedPoint(alpha, decimals);
}

std::optional<Colour> json_color(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (const auto numbers = colon == std::string_view::npos ? std::nullopt : readComponents(text.substr(colon + 1))) {
        const std::string_view kind = text.substr(0, colon);
        const auto [first, second, third, fourth] = *numbers;
        if (kind == "rgba")
            return Colour{first, second, third, fourth};
        if (kind == "hsba")
            return Colour::fromHsb(first, second, third, fourth);
        if (kind == "wa")
            return Colour{first, first, first, second};
    }
    g_message("WARNING: unable to deserialize color %s", std::string(text).c_str());
    return {};
}

} // namespace lq
