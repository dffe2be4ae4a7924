/// The open book's bookmarks and reading history. Each load empties both; the host keeps them in files. See reader.h
/// for the rules that all reader functions share.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// At the current position. False when the uid is taken, or the text or clip already has a bookmark.
bool ust_reader_bookmark_add(unsigned uid);
bool ust_reader_bookmark_remove(unsigned uid);
/// The bookmark at the current text or clip, or UST_NO_INDEX.
unsigned ust_reader_bookmark_get(void);
unsigned ust_reader_bookmark_getCount(void);
/// The list has the last place in the book first. UST_NO_INDEX when out of range.
unsigned ust_reader_bookmark_getUid(unsigned index);
/// Empty when there is no such bookmark.
const char* ust_reader_bookmark_getText(unsigned uid);
/// The sentence that the bookmark marks or, where the book has none there, its text. Empty as above.
const char* ust_reader_bookmark_getSentence(unsigned uid);
double ust_reader_bookmark_getRelativePosition(unsigned uid);
double ust_reader_bookmark_getAudioPosition(unsigned uid);
/// Whether the first comes earlier in the book.
bool ust_reader_bookmark_compareUId(unsigned uid1, unsigned uid2);
bool ust_reader_bookmark_navigateTo(unsigned uid);
/// `event` is 0 when the position arrives at a bookmark and 1 when it leaves one.
void ust_reader_bookmark_setOnEvent(void (*callback)(unsigned event, unsigned uid));
bool ust_reader_bookmark_write(int writeHandle);
/// Replaces the list. A file that is no bookmark file changes nothing; of one that breaks off, the start is kept.
bool ust_reader_bookmark_read(int readHandle);

/// Remembers the current position, and returns to it.
bool ust_reader_history_updateLastPosition(void);
bool ust_reader_history_navigateToLastPosition(void);
bool ust_reader_history_write(int writeHandle);
/// Does not move the reader.
bool ust_reader_history_read(int readHandle);

#ifdef __cplusplus
}
#endif
