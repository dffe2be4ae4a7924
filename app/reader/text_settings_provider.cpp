#include "reader/text_settings_provider.h"

#include "reader/palette.h"
#include "shell/localization.h"

#include <datasync/reader_settings.h>

#include <algorithm>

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

} // namespace

LQTextSettingsDataProvider::LQTextSettingsDataProvider() {
    colors = {colLumenquillWhite,     colLumenquillWhite,      colLumenquillLightGrey,  colLumenquillGrey,
              colLumenquillBlack,     colLumenquillCream,      colLumenquillYellow,     colLumenquillLightOrange,
              colLumenquillOrange,    colLumenquillDarkOrange, colLumenquillLightGreen, colLumenquillGreen,
              colLumenquillLightBlue, colLumenquillBlue,       colLumenquillDarkBlue,   colLumenquillLightRed,
              colLumenquillRed,       colLumenquillDarkRed,    colLumenquillSepia,      colLumenquillLightBrown,
              colLumenquillBrown,     colLumenquillDarkBrown};
    defaultThemes = {
        {0, colLumenquillWhite, colLumenquillBlack, colLumenquillBlack, colLumenquillYellow, colLumenquillBlack,
         colLumenquillOrange},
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

Theme Theme::of(const LQDefaultTheme& theme) {
    return {theme.Id, theme.background.json_stringValue(), theme.text.json_stringValue(),
            theme.sentence.json_stringValue(), theme.word.json_stringValue()};
}

} // namespace lq
