#include "reader/text_settings_provider.h"

#include "reader/palette.h"
#include "shell/localization.h"

#include <datasync/reader_settings.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace lq {
namespace {

using namespace palette;

constexpr std::pair<Colour, const char*> colourNames[] = {
    {colLumenquillWhite, "textSettings-colors-White"},
    {colLumenquillOffWhite, "textSettings-colors-OffWhite"},
    {colLumenquillPaleGrey, "textSettings-colors-PaleGrey"},
    {colLumenquillLightGrey, "textSettings-colors-LightGrey"},
    {colLumenquillGrey, "textSettings-colors-Grey"},
    {colLumenquillDarkGrey, "textSettings-colors-DarkGrey"},
    {colLumenquillBlack, "textSettings-colors-Black"},
    {colLumenquillCream, "textSettings-colors-Cream"},
    {colLumenquillYellow, "textSettings-colors-Yellow"},
    {colLumenquillSoftOrange, "textSettings-colors-SoftOrange"},
    {colLumenquillLightOrange, "textSettings-colors-LightOrange"},
    {colLumenquillOrange, "textSettings-colors-Orange"},
    {colLumenquillDarkOrange, "textSettings-colors-DarkOrange"},
    {colLumenquillLightGreen, "textSettings-colors-LightGreen"},
    {colLumenquillGreen, "textSettings-colors-Green"},
    {colLumenquillDarkGreen, "textSettings-colors-DarkGreen"},
    {colLumenquillLightBlue, "textSettings-colors-LightBlue"},
    {colLumenquillBlue, "textSettings-colors-Blue"},
    {colLumenquillDarkBlue, "textSettings-colors-DarkBlue"},
    {colLumenquillLightPink, "textSettings-colors-LightPink"},
    {colLumenquillPink, "textSettings-colors-Pink"},
    {colLumenquillLightPurple, "textSettings-colors-LightPurple"},
    {colLumenquillPurple, "textSettings-colors-Purple"},
    {colLumenquillDarkPurple, "textSettings-colors-DarkPurple"},
    {colLumenquillLightRed, "textSettings-colors-LightRed"},
    {colLumenquillRed, "textSettings-colors-Red"},
    {colLumenquillDarkRed, "textSettings-colors-DarkRed"},
    {colLumenquillSepia, "textSettings-colors-Sepia"},
    {colLumenquillLightBrown, "textSettings-colors-LightBrown"},
    {colLumenquillBrown, "textSettings-colors-Brown"},
    {colLumenquillDarkBrown, "textSettings-colors-DarkBrown"},
};

/// CIE L*a*b* under daylight, in which distances follow what the eye sees apart.
std::array<double, 3> lab(const Colour& colour) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double r = linear(colour.red);
    const double g = linear(colour.green);
    const double b = linear(colour.blue);
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
    const double y = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

double distance(const Colour& one, const Colour& other) {
    const auto [l1, a1, b1] = lab(one);
    const auto [l2, a2, b2] = lab(other);
    return std::hypot(l1 - l2, a1 - a2, b1 - b2);
}

} // namespace

LQTextSettingsDataProvider::LQTextSettingsDataProvider() {
    colors = {colLumenquillWhite,     colLumenquillWhite,      colLumenquillLightGrey,  colLumenquillGrey,
              colLumenquillBlack,     colLumenquillCream,      colLumenquillYellow,     colLumenquillLightOrange,
              colLumenquillOrange,    colLumenquillDarkOrange, colLumenquillLightGreen, colLumenquillGreen,
              colLumenquillLightBlue, colLumenquillBlue,       colLumenquillDarkBlue,   colLumenquillLightRed,
              colLumenquillRed,       colLumenquillDarkRed,    colLumenquillSepia,      colLumenquillLightBrown,
              colLumenquillBrown,     colLumenquillDarkBrown};
    defaultThemes = {
        // The colours that a reader has before any choice, and after a reset.
        {0, colLumenquillWhite, colLumenquillBlack, colLumenquillBlack, colLumenquillYellow, colLumenquillBlack,
         colOrange},
        {1, colLumenquillSepia, colLumenquillBlack, colLumenquillBlack, colLumenquillSoftOrange, colLumenquillBlack,
         colLumenquillLightOrange},
        {2, colLumenquillPaleGrey, colLumenquillBlack, colLumenquillBlack, colLumenquillYellow, colLumenquillBlack,
         colLumenquillOrange},
        {3, colLumenquillGrey, colLumenquillWhite, colLumenquillWhite, colLumenquillBlack, colLumenquillWhite,
         colLumenquillBlue},
        {4, colLumenquillBlack, colLumenquillWhite, colLumenquillWhite, colLumenquillDarkBlue, colLumenquillWhite,
         colLumenquillBlue},
    };
    for (const char* key : {"textSettings-themes-default", "textSettings-themes-sepia", "textSettings-themes-grey",
                            "textSettings-themes-night", "textSettings-themes-high_contrast"})
        themes.push_back(LocalizedString(key));
    for (int index = 0; index < datasync_lq_settings_getTextSizeCount(); ++index)
        textSizeValues.push_back(datasync_lq_settings_getTextSizeAt(index));
}

std::optional<LQDefaultTheme> LQTextSettingsDataProvider::getDefaultThemeById(int id) const {
    const auto found = std::ranges::find(defaultThemes, id, &LQDefaultTheme::Id);
    return found == defaultThemes.end() ? std::nullopt : std::optional(*found);
}

std::string LQTextSettingsDataProvider::getStringForColor(const Colour& colour) const {
    for (const auto& [named, key] : colourNames) {
        if (named == colour)
            return LocalizedString(key);
    }
    return {};
}

std::string LQTextSettingsDataProvider::nearestNameForColor(const Colour& colour) const {
    const auto nearest =
        std::ranges::min_element(colourNames, {}, [&](const auto& named) { return distance(named.first, colour); });
    return LocalizedString(nearest->second);
}

std::optional<int> LQTextSettingsDataProvider::themeWithColours(const LQDefaultTheme& colours) const {
    const auto found = std::ranges::find_if(defaultThemes, [&](const LQDefaultTheme& theme) {
        return theme.background.rgb() == colours.background.rgb() && theme.text.rgb() == colours.text.rgb() &&
               theme.sentenceText.rgb() == colours.sentenceText.rgb() &&
               theme.sentence.rgb() == colours.sentence.rgb() && theme.wordText.rgb() == colours.wordText.rgb() &&
               theme.word.rgb() == colours.word.rgb();
    });
    return found == defaultThemes.end() ? std::nullopt : std::optional(found->Id);
}

Theme Theme::of(const LQDefaultTheme& theme) {
    return {theme.Id, theme.background.json_stringValue(), theme.text.json_stringValue(),
            theme.sentence.json_stringValue(), theme.word.json_stringValue()};
}

} // namespace lq
