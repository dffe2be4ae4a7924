/// The open book's bookmarks and their notes. Every change is saved at once. Without a folder, or outside
/// datasync_lumenquill_onLoadBook and datasync_lumenquill_onCloseBook, there are none and nothing can be added.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Names the account's bookmark folder, and forgets the bookmarks of the previous one.
void datasync_lq_bookmarks_setFolder(const char* folder);

/// `type` is 0 for a text position and 1 for an audio position; `text` is not kept. Returns the new id, or -1.
int datasync_lq_bookmarks_add(int type, const char* sectionFilename, const char* syncId, const char* syncSrc,
                              int eventIndex, const char* text, double relativePosition);
bool datasync_lq_bookmarks_delete(int id);

/// False when the open book has no bookmark of that id, or it has been removed: the note is then stored nowhere.
bool datasync_lq_bookmarks_setUserText(int id, const char* note);
const char* datasync_lq_bookmarks_getUserText(int id);

int datasync_lq_bookmarks_count(void);
/// -1 when the index is out of range.
int datasync_lq_bookmarks_getIdAt(int index);

/// Writes the bookmark files that could not be written when they changed, of the open book and of the books closed
/// since: their changes are kept in memory until then. True when none is left unwritten.
bool datasync_lq_bookmarks_save(void);

/// Writes the file that ust_reader_bookmark_read reads. False when the book has never had a bookmark or the write
/// fails.
bool datasync_lq_bookmarks_export(const char* path);

/// Synchronises the open book, which `bookId` must name. True when a request started; after its reply the bookmarks are
/// closed if `closing`, and otherwise the callback is called.
bool datasync_lq_bookmarks_sync(const char* bookId, bool closing);
void datasync_lumenquill_setBookmarksChangedCallback(void (*callback)(void));

#ifdef __cplusplus
}
#endif
