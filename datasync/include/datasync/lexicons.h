/// Pronunciation lexicons: named, ordered lists of words and their replacements. They share the file of the reader
/// settings, and every change saves it.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

int datasync_lq_lexicons_count(void);
/// Empty when the index is out of range.
const char* datasync_lq_lexicons_getNameAt(int index);
/// False for an empty name or one that is taken.
bool datasync_lq_lexicons_add(const char* name);
void datasync_lq_lexicons_delete_dictionary(const char* name);

int datasync_lq_lexicons_getEntryCount(const char* name);
/// Both are empty when there is no such entry.
const char* datasync_lq_lexicons_getWordAt(const char* name, unsigned index);
const char* datasync_lq_lexicons_getReplacementAt(const char* name, unsigned index);

/// Gives a known word its new replacement, or appends the word. Creates the lexicon if need be. The replacement may be
/// empty but not null.
bool datasync_lq_lexicons_addWord(const char* name, const char* word, const char* replacement);
void datasync_lq_lexicons_deleteEntryAt(const char* name, unsigned index);
bool datasync_lq_lexicons_moveEntry(const char* name, unsigned from, unsigned to);

/// True when the exchange started. The callback follows its last reply, or at once when there is no exchange.
bool datasync_lq_lexicons_sync(void);
void datasync_lumenquill_setLexiconsChangedCallback(void (*callback)(void));

#ifdef __cplusplus
}
#endif
