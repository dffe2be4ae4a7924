#include "settings/text_settings_model.h"

#include "shell/localization.h"

#include <datasync/reader_settings.h>
#include <ust/meta.h>

#include <algorithm>
#include <array>
#include <utility>

namespace lq {
namespace {

using Model = LQTextSettingsViewModel;

constexpr int leastSpacingWithFocusLines = 200;
constexpr char normalScrolling[] = "normal";

bool storeTextSize(int percent) {
    LQDataService::instance().getTextSettings().textSize = percent;
    return datasync_lq_settings_setTextSize(percent);
}

constexpr ColourRow colours[] = {
    {"textSettings-text_color", datasync_lq_settings_getTextColor, datasync_lq_settings_setTextColor,
     &ReaderSettings::setTextColor},
    {"textSettings-background_color", datasync_lq_settings_getBackgroundColor, datasync_lq_settings_setBackgroundColor,
     &ReaderSettings::setBackgroundColor},
    {"textSettings-sent_text_color", datasync_lq_settings_getSentenceTextColor,
     datasync_lq_settings_setSentenceTextColor, &ReaderSettings::setSentenceTextColor},
    {"textSettings-sent_hig_color", datasync_lq_settings_getSentenceHighlightColor,
     datasync_lq_settings_setSentenceHighlightColor, &ReaderSettings::setSentenceHighlightColor},
    {"textSettings-word_text_color", datasync_lq_settings_getWordTextColor, datasync_lq_settings_setWordTextColor,
     &ReaderSettings::setWordTextColor},
    {"textSettings-word_hig_color", datasync_lq_settings_getWordHighlightColor,
     datasync_lq_settings_setWordHighlightColor, &ReaderSettings::setWordHighlightColor},
};

template <typename Value>
std::vector<Value> listOf(int count, auto at) {
    std::vector<Value> values;
    for (int index = 0; index < count; ++index)
        values.emplace_back(at(index));
    return values;
}

std::vector<std::string> fonts() {
    return listOf<std::string>(datasync_lq_settings_getFontCount(), datasync_lq_settings_getFontAt);
}

std::vector<int> focusLineCounts() {
    return listOf<int>(datasync_lq_settings_getFocusLinesCount(), datasync_lq_settings_getFocusLinesAt);
}

int indexIn(const auto& values, const auto& value) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? 0 : static_cast<int>(found - values.begin());
}

} // namespace

const NumberSetting Model::textSize{
    "textSettings-text_size",           "textSettings-unit_percent",    datasync_lq_settings_getTextSizeCount,
    datasync_lq_settings_getTextSizeAt, ReaderSettings::storedTextSize, storeTextSize,
    &ReaderSettings::setTextSize};
const NumberSetting Model::margins{
    "textSettings-margins",           "textSettings-unit_percent",    datasync_lq_settings_getMarginCount,
    datasync_lq_settings_getMarginAt, datasync_lq_settings_getMargin, datasync_lq_settings_setMargin,
    &ReaderSettings::setMargins};
const NumberSetting Model::lineSpacing{
    "textSettings-line_spacing",          "textSettings-unit_percent",        datasync_lq_settings_getLineHeightCount,
    datasync_lq_settings_getLineHeightAt, datasync_lq_settings_getLineHeight, datasync_lq_settings_setLineHeight,
    &ReaderSettings::setLineSpacing};
const NumberSetting Model::letterSpacing{"textSettings-letter_spacing",
                                         "textSettings-unit_pt",
                                         datasync_lq_settings_getLetterSpacingCount,
                                         datasync_lq_settings_getLetterSpacingAt,
                                         datasync_lq_settings_getLetterSpacing,
                                         datasync_lq_settings_setLetterSpacing,
                                         &ReaderSettings::setLetterSpacing};

std::vector<int> NumberSetting::values() const {
    return listOf<int>(count(), at);
}

std::string Model::themeInUse() {
    const LQTextSettingsDataProvider& provider = LQDataService::instance().textSettingsProvider;
    const auto stored = [](int (*get)()) { return Colour::fromRgb(get()); };
    const LQDefaultTheme inUse{.background = stored(datasync_lq_settings_getBackgroundColor),
                               .text = stored(datasync_lq_settings_getTextColor),
                               .sentenceText = stored(datasync_lq_settings_getSentenceTextColor),
                               .sentence = stored(datasync_lq_settings_getSentenceHighlightColor),
                               .wordText = stored(datasync_lq_settings_getWordTextColor),
                               .word = stored(datasync_lq_settings_getWordHighlightColor)};
    const std::optional<int> theme = provider.themeWithColours(inUse);
    return theme && *theme < static_cast<int>(provider.themes.size()) ? provider.themes.at(*theme)
                                                                      : LocalizedString("textSettings-themes-custom");
}

bool Model::offersAltText() const {
    return bookType_ == bookType_textOnly || bookType_ == bookType_complexTextOnly;
}

bool Model::offersFocusLines() const {
    return offersAltText() || bookType_ == bookType_textAndAudioWordSync;
}

std::vector<ColourRow> Model::colourRows() const {
    if (bookType_ != bookType_textAndAudioWordSync)
        return {std::begin(colours), std::end(colours)};
    // Each phrase of such a book is one word, so the sentence colours are what marks the word.
    auto [text, background, sentenceText, sentence, wordText, word] = std::to_array(colours);
    sentenceText.nameKey = wordText.nameKey;
    sentence.nameKey = word.nameKey;
    return {text, background, sentenceText, sentence};
}

void Model::setNumber(const NumberSetting& setting, int value) {
    if (&setting == &lineSpacing && datasync_lq_settings_getFocusLines() > 0)
        value = std::max(value, leastSpacingWithFocusLines);
    if (value == setting.get())
        return;
    saving_.changing();
    setting.store(value);
    (page_.*setting.send)(value);
}

void Model::setColour(const ColourRow& row, const Colour& colour) {
    row.store(colour.rgb());
    (page_.*row.send)(colour);
}

void Model::setShowAltText(bool show) {
    datasync_lq_settings_setShowAltText(show);
    page_.showAltText(show);
}

bool Model::scrollCenter() {
    return std::string_view(datasync_lq_settings_getScrollType()) != normalScrolling;
}

void Model::setScrollCenter(bool centre) {
    datasync_lq_settings_setScrollType(centre ? "center-word" : normalScrolling);
    page_.setScrollCenter(centre);
    if (page_.inPDFView)
        page_.showLines(focusLinesIndex());
}

std::vector<std::string> Model::fontNames() {
    std::vector<std::string> names = fonts();
    names.front() = LocalizedString("textSettings-default_font");
    return names;
}

int Model::fontIndex() {
    return indexIn(fonts(), datasync_lq_settings_getFont());
}

void Model::setFont(int index) {
    if (index == fontIndex())
        return;
    datasync_lq_settings_setFont(fonts().at(index).c_str());
    page_.setTextFont(index);
}

std::vector<std::string> Model::focusLinesPrompts() {
    std::vector<std::string> prompts;
    for (const int lines : focusLineCounts())
        prompts.push_back(LocalizedString("textSettings-show_lines_" + (lines == 0 ? "off" : std::to_string(lines))));
    return prompts;
}

int Model::focusLinesIndex() {
    return indexIn(focusLineCounts(), datasync_lq_settings_getFocusLines());
}

void Model::setFocusLines(int index) {
    if (index == focusLinesIndex())
        return;
    datasync_lq_settings_setFocusLines(focusLineCounts().at(index));
    page_.showLines(index);
}

void Model::resetToDefault() {
    datasync_lq_settings_resetTextSettings();
    LQDataService::instance().getTextSettings().textSize = datasync_lq_settings_getDefaultTextSize();
    for (const NumberSetting* setting : {&textSize, &margins, &letterSpacing, &lineSpacing})
        (page_.*setting->send)(setting->get());
    page_.showLines(focusLinesIndex());
    page_.setTextFont(0);
    page_.showAltText(datasync_lq_settings_getShowAltText());
    page_.setColors();
    save();
}

void Model::save() {
    saving_.saveNow();
}

} // namespace lq
