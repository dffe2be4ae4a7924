#include "reader/palette.h"
#include "reader/text_settings_provider.h"

#include <datasync/reader_settings.h>

#include <gmock/gmock.h>

namespace lq {
namespace {

TEST(ColourText, ReadsEveryForm) {
    const std::pair<const char*, std::optional<Colour>> cases[] = {
        {"rgba:1,0,0", Colour{1, 0, 0, 0}},     {"rgba:0.5x,,1,1", Colour{0.5, 0, 1, 1}},
        {"wa:0.5,1", Colour{0.5, 0.5, 0.5, 1}}, {"hsba:0.5,1,1,1", Colour{0, 1, 1, 1}},
        {"cmyk:1,1,1,1", std::nullopt},         {"rgba", std::nullopt},
        {"rgba:1,1,1,1,1", std::nullopt},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(json_color(text), colour) << text;
}

TEST(ColourText, KeepsAThemesColours) {
    const Theme theme = Theme::of(LQTextSettingsDataProvider().getDefaultThemeById(2).value());
    EXPECT_EQ(theme.word, "rgba:1.00000000000000000,0.80000000000000004,0.00000000000000000,1.00000000000000000");
    EXPECT_EQ(json_color(theme.word), palette::colLumenquillOrange);
    EXPECT_EQ(json_color(theme.word)->hex(), "#FFCC00");
}

TEST(ColourName, IsThePalettesOwnOrTheNearestOne) {
    const LQTextSettingsDataProvider provider;
    const std::pair<int, const char*> cases[] = {
        {0xFFCC00, "Orange"}, {0xFFFFFF, "White"}, {0xF6A62F, "Dark orange"},
        {0xFE0102, "Red"},    {0x010101, "Black"}, {0x123456, "Dark purple"},
    };
    for (const auto& [rgb, name] : cases)
        EXPECT_EQ(provider.nearestNameForColor(Colour::fromRgb(rgb)), name) << std::hex << rgb;
    // The list of names keeps its rule: a colour outside the palette has none of its own.
    EXPECT_EQ(provider.getStringForColor(Colour::fromRgb(0xF6A62F)), "");
}

TEST(ThemeInUse, IsTheOneWhoseSixColoursTheseAre) {
    const LQTextSettingsDataProvider provider;
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(provider.themeWithColours(provider.getDefaultThemeById(id).value()), id);
    // There is one default: what a reader has before any choice, and after a reset.
    const auto byDefault = [](int (*get)()) { return Colour::fromRgb(get()); };
    const LQDefaultTheme unchosen{.background = byDefault(datasync_lq_settings_getDefaultBackgroundColor),
                                  .text = byDefault(datasync_lq_settings_getDefaultTextColor),
                                  .sentenceText = byDefault(datasync_lq_settings_getDefaultSentenceTextColor),
                                  .sentence = byDefault(datasync_lq_settings_getDefaultSentenceHighlightColor),
                                  .wordText = byDefault(datasync_lq_settings_getDefaultWordTextColor),
                                  .word = byDefault(datasync_lq_settings_getDefaultWordHighlightColor)};
    EXPECT_EQ(provider.themeWithColours(unchosen), 0);
    LQDefaultTheme night = provider.getDefaultThemeById(3).value();
    night.word = palette::colLumenquillRed;
    EXPECT_EQ(provider.themeWithColours(night), std::nullopt);
}

} // namespace
} // namespace lq
