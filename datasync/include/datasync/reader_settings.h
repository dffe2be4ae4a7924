/// The reader's text, colour, mathematics and playback settings.
///
/// Each row of DATASYNC_READER_SETTINGS stands for these functions, shown for TextSize:
///
///     int  datasync_lq_settings_getTextSize(void);         the default while nothing is stored
///     bool datasync_lq_settings_setTextSize(int value);    saves the file; false for a value that is not allowed
///     int  datasync_lq_settings_getDefaultTextSize(void);
///
/// and, for a CHOICE, whose row ends in the allowed values:
///
///     int  datasync_lq_settings_getTextSizeCount(void);
///     int  datasync_lq_settings_getTextSizeAt(int index);  out of range: -999, or "INDEX NOT FOUND" for a text
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// clang-format off
/// The columns are name, type, stored key, the reset that removes it, and default. A COLOUR is 0xRRGGBB.
#define DATASYNC_READER_SETTINGS(CHOICE, COLOUR, SWITCH)                                                               \
    CHOICE(TextSize,               int,         "size",                   Text,  130,                                  \
           100, 102, 104, 106, 108, 110, 115, 120, 125, 130, 135, 140, 145, 150, 155, 160, 165, 170, 175, 180,         \
           185, 190, 195, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 325, 350, 375, 400, 425, 450,         \
           475, 500, 525, 550, 575, 600, 700, 800, 900, 1000)                                                          \
    CHOICE(Font,                   const char*, "font",                   Text,  "",                                   \
           "", "Arial", "Atkinson Hyperlegible", "Century Gothic", "Comic Neue", "Libre Baskerville", "Luciole",       \
           "Open Sans", "OpenDyslexic", "Times New Roman", "Tiresias")                                                 \
    CHOICE(Margin,                 int,         "margin",                 Text,  6, 0, 2, 4, 6, 8, 10, 15, 20)         \
    CHOICE(LineHeight,             int,         "lineheight",             Text,  150, 100, 125, 150, 200, 250, 300)    \
    CHOICE(LetterSpacing,          int,         "letterspacing",          Text,  0, 0, 1, 2, 3)                        \
    COLOUR(TextColor,              int,         "textcolor",              Text,  0x000000)                             \
    COLOUR(BackgroundColor,        int,         "backgroundcolor",        Text,  0xFFFFFF)                             \
    COLOUR(SentenceTextColor,      int,         "sentencetextcolor",      Text,  0x000000)                             \
    COLOUR(SentenceHighlightColor, int,         "sentencehighlightcolor", Text,  0xFFFF00)                             \
    COLOUR(WordTextColor,          int,         "wordtextcolor",          Text,  0x000000)                             \
    COLOUR(WordHighlightColor,     int,         "wordhighlightcolor",     Text,  0xF6A62F)                             \
    CHOICE(FocusLines,             int,         "focuslines",             Text,  0, 0, 1, 3, 5)                        \
    SWITCH(ShowAltText,            bool,        "showalttext",            Text,  false)                                \
    CHOICE(ScrollType,             const char*, "scrolltype",             Text,  "normal", "normal", "center-word")    \
    SWITCH(MathAuto,               bool,        "math_auto",              Text,  true)                                 \
    CHOICE(MathChemistry,          int,         "math_chemistry",         Text,  0, 0, 1)                              \
    CHOICE(MathImpairment,         int,         "math_impairment",        Text,  2, 0, 1, 2)                           \
    CHOICE(MathVerbosity,          int,         "math_verbosity",         Text,  2, 0, 1, 2)                           \
    CHOICE(MathSpeechStyle,        int,         "math_speechstyle",       Text,  0, 0, 1)                              \
    SWITCH(PlayOnNavigate,         bool,        "playonnavigate",         Audio, false)                                \
    SWITCH(PlaySoundOnBookmark,    bool,        "playsoundonbookmark",    Audio, true)                                 \
    SWITCH(SkipImage,              bool,        "skipimage",              Audio, false)                                \
    SWITCH(SkipPage,               bool,        "skippage",               Audio, false)                                \
    SWITCH(SkipSidebar,            bool,        "skipsidebar",            Audio, false)                                \
    SWITCH(SkipProdNote,           bool,        "skipprodnote",           Audio, false)                                \
    SWITCH(SkipNote,               bool,        "skipnote",               Audio, false)
// clang-format on

#define DATASYNC_DECLARE_SETTING(Name, Type, ...)                                                                      \
    Type datasync_lq_settings_get##Name(void);                                                                         \
    bool datasync_lq_settings_set##Name(Type value);                                                                   \
    Type datasync_lq_settings_getDefault##Name(void);
#define DATASYNC_DECLARE_CHOICE(Name, Type, ...)                                                                       \
    DATASYNC_DECLARE_SETTING(Name, Type, __VA_ARGS__)                                                                  \
    int datasync_lq_settings_get##Name##Count(void);                                                                   \
    Type datasync_lq_settings_get##Name##At(int index);
DATASYNC_READER_SETTINGS(DATASYNC_DECLARE_CHOICE, DATASYNC_DECLARE_SETTING, DATASYNC_DECLARE_SETTING)
#undef DATASYNC_DECLARE_CHOICE
#undef DATASYNC_DECLARE_SETTING

/// Any language code; "en" by default. No reset removes it.
const char* datasync_lq_settings_getMathLanguage(void);
bool datasync_lq_settings_setMathLanguage(const char* language);

/// The name of the lexicon in use; empty when there is none or it no longer exists. No reset removes it.
const char* datasync_lq_settings_getSelectedLexicon(void);
bool datasync_lq_settings_setSelectedLexicon(const char* name);

void datasync_lq_settings_resetTextSettings(void);
void datasync_lq_settings_resetAudioSettings(void);

/// Given a path, first loads the settings, lexicons and statistics from that file and saves to it from then on. Then
/// synchronises the settings. True when a request started.
bool datasync_lq_settings_sync(const char* path);

/// Between these two, changes of settings and lexicons take effect at once but the file is written only at the end. For
/// a dragged slider or a theme's six colours. Pairs may nest.
void datasync_lq_settings_beginChanges(void);
void datasync_lq_settings_endChanges(void);

/// A write of the file that failed, as on a full disk, is not dropped: the next change writes it, and so does this.
/// True when nothing is left unwritten.
bool datasync_lq_settings_saveOwed(void);
/// Called after each write of the file with whether it was written, on the thread that changed the settings. Null
/// stops it.
void datasync_lq_settings_setSaveCallback(void (*callback)(bool saved));

#ifdef __cplusplus
}
#endif
