#include "reader/palette.h"
#include "reader/text_settings_provider.h"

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
    const Theme theme = Theme::of(LQTextSettingsDataProvider().getDefaultThemeById(0).value());
    EXPECT_EQ(theme.word, "rgba:1.00000000000000000,0.80000000000000004,0.00000000000000000,1.00000000000000000");
    EXPECT_EQ(json_color(theme.word), palette::colLumenquillOrange);
    EXPECT_EQ(json_color(theme.word)->hex(), "#FFCC00");
}

} // namespace
} // namespace lq
