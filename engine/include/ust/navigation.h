/// Stepping through the open book. See reader.h for the rules that all reader functions share.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ust_reader_navigation_Modes {
    /// Without narration, time is counted in words.
    nav_Time10Seconds,
    nav_Time15Seconds,
    nav_Time1Minute,
    nav_Time2Minute,
    nav_Time5Minute,
    nav_Time10Minutes,
    nav_Word,
    nav_Sentence,
    nav_Paragraph,
    /// The book's own texts, and its clips.
    nav_TextSync,
    nav_AudioSync,
    nav_Page,
    /// Headings down to that level; the third takes all.
    nav_HeadingLevel1,
    nav_HeadingLevel2,
    nav_HeadingLevel3,
    /// Both choose a unit that suits the book.
    nav_Default,
    nav_LockScreen,
    nav_Bookmark,
    nav_Document,
    nav_History,
    nav_EngineDefault,
} ust_reader_navigation_Modes;

bool ust_reader_navigation_modeSupported(int mode);
/// False for a mode that the book does not offer. Each load sets nav_Default.
bool ust_reader_navigation_setMode(int mode);
int ust_reader_navigation_getMode(void);
/// These cycle through the modes on offer, and return the mode from before the call.
int ust_reader_navigation_nextMode(void);
int ust_reader_navigation_prevMode(void);

/// False when there is nowhere to go.
bool ust_reader_navigation_next(void);
bool ust_reader_navigation_prev(void);
bool ust_reader_navigation_nextOfMode(int mode);
bool ust_reader_navigation_prevOfMode(int mode);

/// While blocked, moves are neither shown nor reported.
void ust_reader_navigation_block_onPosChange(bool block);

#ifdef __cplusplus
}
#endif
