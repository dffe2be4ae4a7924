/// Where the reader is. A relative position runs from 0 to 1, by time in a narrated book and by words in any other. See
/// reader.h for the rules that all reader functions share.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

double ust_reader_relativeposition_get(void);
/// That of the paragraph's start; -1 when there is no text.
double ust_reader_relativeposition_paragraph_get(void);
bool ust_reader_relativeposition_navigateTo(double position);
/// UST_NO_INDEX when there is none.
unsigned ust_reader_relativeposition_headingAt(double position);
unsigned ust_reader_relativeposition_pageAt(double position);
/// Converts a position within a heading or page to one in the book, or back; -1 for one outside it.
double ust_reader_relativeposition_headingTranslate(double position, unsigned heading, bool toBook);
double ust_reader_relativeposition_pageTranslate(double position, unsigned page, bool toBook);
/// -1 without narration.
double ust_reader_relativeposition_secondsAt(double position);
/// Called at every move, even within one text.
void ust_reader_relativeposition_setOnChanged(void (*callback)(double previous, double current));

/// Seconds into the narration; 0 and false while that is not what is played.
double ust_reader_audioposition_get(void);
bool ust_reader_audioposition_navigateTo(double seconds);
/// Called when another text or clip is reached.
void ust_reader_audioposition_setOnChanged(void (*callback)(double previous, double current));

/// The texts of this family are empty when there is nothing to report. Ids last until the next call.
bool ust_reader_position_isText(void);
bool ust_reader_position_isAudio(void);
const char* ust_reader_position_getSectionId(void);
const char* ust_reader_position_getSyncId(void);
const char* ust_reader_position_getSentenceId(void);
const char* ust_reader_position_getFragmentId(void);
const char* ust_reader_position_getTextFile(void);
const char* ust_reader_position_getSrc(void);
int ust_reader_position_getEventIndex(void);

/// The texts of this family are null when there is nothing to report. All but the first last until the next call.
const char* ust_reader_currenttext_get(void);
const char* ust_reader_currenttext_getParagraph(void);
const char* ust_reader_currenttext_getSentence(void);
const char* ust_reader_currenttext_getWord(void);
/// In characters from the start of the paragraph.
unsigned ust_reader_currenttext_getSentenceCharacterOffset(void);
unsigned ust_reader_currenttext_getWordCharacterOffset(void);

#ifdef __cplusplus
}
#endif
