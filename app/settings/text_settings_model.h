/// The rules of the text settings: which ones a book has, and how each is stored and reaches the page. Its screen owns
/// it, and it belongs to the main thread.
#pragma once

#include "account/data_service.h"
#include "reader/reader_settings.h"
#include "reader/resting_save.h"

namespace lq {

/// A setting that is chosen with a slider.
struct NumberSetting {
    const char* nameKey;
    const char* unitKey;
    int (*count)();
    int (*at)(int);
    int (*get)();
    bool (*store)(int);
    void (ReaderSettings::*send)(int);

    std::vector<int> values() const;
};

struct ColourRow {
    const char* nameKey;
    int (*get)();
    bool (*store)(int);
    void (ReaderSettings::*send)(const Colour&);
};

class LQTextSettingsViewModel {
public:
    static const NumberSetting textSize;
    static const NumberSetting margins;
    static const NumberSetting lineSpacing;
    static const NumberSetting letterSpacing;

    /// `bookType` is as the reading engine reports it.
    LQTextSettingsViewModel(ReaderSettings& page, int bookType) : page_(page), bookType_(bookType) {}

    bool offersAltText() const;
    bool offersFocusLines() const;
    std::vector<ColourRow> colourRows() const;

    /// The page follows at once; the files are written when the changes have rested.
    void setNumber(const NumberSetting& setting, int value);
    void setColour(const ColourRow& row, const Colour& colour);
    void setShowAltText(bool show);
    static bool scrollCenter();
    void setScrollCenter(bool centre);

    /// An index counts as 0 when the stored value is not in its list.
    static std::vector<std::string> fontNames();
    static int fontIndex();
    void setFont(int index);
    static std::vector<std::string> focusLinesPrompts();
    static int focusLinesIndex();
    void setFocusLines(int index);

    void setTheme(int themeId) { page_.setColorsByTheme(themeId); }
    /// The name of the theme whose colours are in use, "Custom" for colours of the reader's own. The colours that the
    /// settings hold before any choice stand for the default theme.
    static std::string themeInUse();

    /// The math settings are reset as well.
    void resetToDefault();
    void save();

private:
    ReaderSettings& page_;
    const int bookType_;
    RestingSave saving_;
};

} // namespace lq
