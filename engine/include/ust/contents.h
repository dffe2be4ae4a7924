/// The open book's headings and pages, by index from 0. See reader.h for the rules that all reader functions share.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// What getMetaCount counts. For headings, 8 to 13 also count the skippable items, in the order of
/// ust_reader_playback_SkipItems.
typedef enum ust_reader_metaCount_Types {
    cnt_event,
    cnt_text,
    cnt_audio,
    cnt_paragraph,
    cnt_sentence,
    cnt_word,
    cnt_letter,
    cnt_punctuation,
} ust_reader_metaCount_Types;

unsigned ust_reader_headings_getCount(void);
/// UST_NO_INDEX when there is none.
unsigned ust_reader_headings_getCurrent(void);
/// Null when out of range.
const char* ust_reader_headings_getText(unsigned index);
int ust_reader_headings_getLevel(unsigned index);
unsigned ust_reader_headings_getMetaCount(unsigned kind, unsigned index);
double ust_reader_headings_getAudioLength(unsigned index);
/// Out of range, the start of the book.
double ust_reader_headings_getRelativePosition(unsigned index);
bool ust_reader_headings_navigateTo(unsigned index);
/// Either index is -1 outside all headings.
void ust_reader_headings_setOnChanged(void (*callback)(int previous, int current));

unsigned ust_reader_pages_getCount(void);
unsigned ust_reader_pages_getCurrent(void);
const char* ust_reader_pages_getText(unsigned index);
unsigned ust_reader_pages_getMetaCount(unsigned kind, unsigned index);
double ust_reader_pages_getAudioLength(unsigned index);
double ust_reader_pages_getRelativePosition(unsigned index);
bool ust_reader_pages_navigateTo(unsigned index);
void ust_reader_pages_setOnChanged(void (*callback)(int previous, int current));

#ifdef __cplusplus
}
#endif
