#include "reader/reader_settings.h"

#include "account/data_service.h"

#include <datasync/lexicons.h>
#include <datasync/reader_settings.h>
#include <ust/math.h>
#include <ust/meta.h>
#include <ust/playback.h>
#include <ust/speech.h>
#include <ust/text_settings.h>

namespace lq {
namespace {

constexpr char centreWord[] = "center-word";
constexpr int focusLineHeight = 200;

void setOption(int key, const std::string& value) {
    ust_reader_textSettings_setLayoutOption(key, value.c_str());
}

void setOption(int key, int value) {
    setOption(key, std::to_string(value));
}

struct ColourSetting {
    int option;
    Colour LQDefaultTheme::*inTheme;
    int (*get)();
    bool (*store)(int);
};

constexpr ColourSetting colourSettings[] = {
    {layoutOption_TextColor, &LQDefaultTheme::text, datasync_lq_settings_getTextColor,
     datasync_lq_settings_setTextColor},
    {layoutOption_BackgroundColor, &LQDefaultTheme::background, datasync_lq_settings_getBackgroundColor,
     datasync_lq_settings_setBackgroundColor},
    {layoutOption_SentenceTextColor, &LQDefaultTheme::sentenceText, datasync_lq_settings_getSentenceTextColor,
     datasync_lq_settings_setSentenceTextColor},
    {layoutOption_SentenceHighlightColor, &LQDefaultTheme::sentence, datasync_lq_settings_getSentenceHighlightColor,
     datasync_lq_settings_setSentenceHighlightColor},
    {layoutOption_WordTextColor, &LQDefaultTheme::wordText, datasync_lq_settings_getWordTextColor,
     datasync_lq_settings_setWordTextColor},
    {layoutOption_WordHighlightColor, &LQDefaultTheme::word, datasync_lq_settings_getWordHighlightColor,
     datasync_lq_settings_setWordHighlightColor},
};

void sendFocusLines(int lines, bool pdfViewShown) {
    const int type = ust_reader_meta_getBookType();
    const bool wordSynchronised = type == bookType_textAndAudioWordSync;
    if (lines == 0 || !(type == bookType_textOnly || type == bookType_complexTextOnly || wordSynchronised)) {
        setOption(layoutOption_ScrollType, datasync_lq_settings_getScrollType());
        setOption(layoutOption_SentenceHighlightStatus, 1);
        setOption(layoutOption_FocusLines, 0);
        return;
    }
    if (datasync_lq_settings_getLineHeight() < focusLineHeight) {
        datasync_lq_settings_setLineHeight(focusLineHeight);
        setOption(layoutOption_LineHeight, focusLineHeight);
    }
    setOption(layoutOption_ScrollType, pdfViewShown ? datasync_lq_settings_getScrollType() : centreWord);
    if (!wordSynchronised)
        setOption(layoutOption_SentenceHighlightStatus, 0);
    setOption(layoutOption_FocusLines, lines);
}

} // namespace

void ReaderSettings::applyAll() {
    setTextSize(storedTextSize());
    setMargins(datasync_lq_settings_getMargin());
    setLetterSpacing(datasync_lq_settings_getLetterSpacing());
    setLineSpacing(datasync_lq_settings_getLineHeight());
    setOption(layoutOption_TextFont, datasync_lq_settings_getFont());
    setColors();
    setMathSettings();
    setAudioSpeed(LQDataService::instance().getAudioSettings().audioSpeed);
    playOnNavigate = datasync_lq_settings_getPlayOnNavigate();
    playSoundOnBookmark = datasync_lq_settings_getPlaySoundOnBookmark();
    showAltText(datasync_lq_settings_getShowAltText());
    sendFocusLines(datasync_lq_settings_getFocusLines(), isPdfViewShown());
}

int ReaderSettings::storedTextSize() {
    const int own = LQDataService::instance().getTextSettings().textSize;
    return own != 0 ? own : datasync_lq_settings_getTextSize();
}

void ReaderSettings::setTextSize(int percent) {
    setOption(layoutOption_TextSize, percent);
}

void ReaderSettings::setTextFont(int index) {
    if (index >= 0 && index < datasync_lq_settings_getFontCount())
        setOption(layoutOption_TextFont, datasync_lq_settings_getFontAt(index));
}

void ReaderSettings::setMargins(int percent) {
    setOption(layoutOption_Margins, percent);
}

void ReaderSettings::setLetterSpacing(int points) {
    setOption(layoutOption_LetterSpacing, points);
}

void ReaderSettings::setLineSpacing(int percent) {
    setOption(layoutOption_LineHeight, percent);
}

void ReaderSettings::setScrollCenter(bool centre) {
    if (datasync_lq_settings_getFocusLines() == 0)
        setOption(layoutOption_ScrollType, centre ? centreWord : "normal");
}

void ReaderSettings::showAltText(bool show) {
    setOption(layoutOption_ShowAltText, show ? "true" : "false");
}

void ReaderSettings::showLines(int index) {
    if (index >= 0 && index < datasync_lq_settings_getFocusLinesCount())
        sendFocusLines(datasync_lq_settings_getFocusLinesAt(index), isPdfViewShown());
}

void ReaderSettings::setTextColor(const Colour& colour) {
    setOption(layoutOption_TextColor, colour.hex());
}

void ReaderSettings::setBackgroundColor(const Colour& colour) {
    setOption(layoutOption_BackgroundColor, colour.hex());
    backgroundChanged(colour);
}

void ReaderSettings::setSentenceTextColor(const Colour& colour) {
    setOption(layoutOption_SentenceTextColor, colour.hex());
}

void ReaderSettings::setSentenceHighlightColor(const Colour& colour) {
    setOption(layoutOption_SentenceHighlightColor, colour.hex());
}

void ReaderSettings::setWordTextColor(const Colour& colour) {
    setOption(layoutOption_WordTextColor, colour.hex());
}

void ReaderSettings::setWordHighlightColor(const Colour& colour) {
    setOption(layoutOption_WordHighlightColor, colour.hex());
}

void ReaderSettings::setColors() {
    for (const ColourSetting& setting : colourSettings)
        setOption(setting.option, Colour::fromRgb(setting.get()).hex());
    backgroundChanged(Colour::fromRgb(datasync_lq_settings_getBackgroundColor()));
}

void ReaderSettings::setColorsByTheme(int themeId) {
    const auto theme = LQDataService::instance().textSettingsProvider.getDefaultThemeById(themeId);
    if (!theme)
        return;
    datasync_lq_settings_beginChanges();
    for (const ColourSetting& setting : colourSettings)
        setting.store(((*theme).*setting.inTheme).rgb());
    datasync_lq_settings_endChanges();
    setColors();
}

void ReaderSettings::setAudioSpeed(int percent) {
    ust_reader_playback_setAudioSpeed(ust_reader_meta_getAudioLength() > 0 ? percent / 100.0 : 1.0);
}

void ReaderSettings::setMathSettings() {
    ust_reader_math_setLanguage(datasync_lq_settings_getMathLanguage());
    ust_reader_math_setSpeechStyle(datasync_lq_settings_getMathSpeechStyle());
    ust_reader_math_setSpeechVerbosity(datasync_lq_settings_getMathVerbosity());
    ust_reader_math_setImpairment(datasync_lq_settings_getMathImpairment());
    ust_reader_math_setChemistry(datasync_lq_settings_getMathChemistry());
}

void ReaderSettings::setLexicon() {
    ust_reader_tts_external_clearLexicon();
    const std::string name = datasync_lq_settings_getSelectedLexicon();
    const int count = datasync_lq_lexicons_getEntryCount(name.c_str());
    for (int index = 0; index < count; ++index) {
        const std::string word = datasync_lq_lexicons_getWordAt(name.c_str(), index);
        if (!word.empty())
            ust_reader_tts_external_addLexiconWord(word.c_str(),
                                                   datasync_lq_lexicons_getReplacementAt(name.c_str(), index));
    }
}

void ReaderSettings::setupSkippability() {
    ust_reader_playback_setSkipItem(Skip_Image, datasync_lq_settings_getSkipImage());
    ust_reader_playback_setSkipItem(Skip_Pagenumber, datasync_lq_settings_getSkipPage());
    ust_reader_playback_setSkipItem(Skip_Note, datasync_lq_settings_getSkipNote());
    ust_reader_playback_setSkipItem(Skip_Prodnote, datasync_lq_settings_getSkipProdNote());
    ust_reader_playback_setSkipItem(Skip_Sidebar, datasync_lq_settings_getSkipSidebar());
}

bool ReaderSettings::isPdfViewShown() const {
    return inPDFView && ust_reader_meta_getFormatType() == formatType_pdf;
}

} // namespace lq
