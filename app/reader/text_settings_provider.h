/// The fixed vocabulary of the text settings: sizes, themes and colours. The data service owns the one instance, which
/// never changes.
#pragma once

#include "reader/colour.h"

#include <vector>

namespace lq {

struct LQDefaultTheme {
    int Id = 0;
    Colour background;
    Colour text;
    Colour sentenceText;
    /// The sentence's highlight.
    Colour sentence;
    Colour wordText;
    /// The word's highlight.
    Colour word;
};

/// A theme as the local store keeps it, with its colours in their text form.
struct Theme {
    int themeId = 0;
    std::string background;
    std::string text;
    std::string sentence;
    std::string word;

    static Theme of(const LQDefaultTheme& theme);
};

/// The text settings of this device. A new record has these values.
struct TextSettings {
    /// 0 leaves the size to the synchronised setting.
    int textSize = 0;
    int font = 0;
    int lineSpacing = 125;
    int margins = 6;
    int letterSpacing = 0;
    int wordSpacing = 0;
    int highlight = 0;
    int showLines = 0;
    bool showAltText = false;
    /// The id of a `Theme` record.
    int currentTheme = 0;
};

class LQTextSettingsDataProvider {
public:
    LQTextSettingsDataProvider();

    std::optional<LQDefaultTheme> getDefaultThemeById(int id) const;
    /// The localised name; empty for a colour that has none.
    std::string getStringForColor(const Colour& colour) const;
    /// The localised name of the colour or, for one that has none, of the named colour that looks nearest to it.
    std::string nearestNameForColor(const Colour& colour) const;
    /// The theme whose six colours these are, given in the order of `LQDefaultTheme`'s fields.
    std::optional<int> themeWithColours(const LQDefaultTheme& colours) const;

    /// What every colour row offers. The first entry holds the place of the custom colour.
    std::vector<Colour> colors;
    /// Localised names, by id.
    std::vector<std::string> themes;
    std::vector<LQDefaultTheme> defaultThemes;
    /// In per cent, ascending.
    std::vector<int> textSizeValues;
};

} // namespace lq
