/// The library books that the reader has opened or downloaded on any device. They live in the general store.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Any text may be null on input. A `providerid` of "0" marks a book that came from no library.
typedef struct datasync_lumenquill_book {
    const char* id;
    const char* title;
    const char* author;
    const char* providerTitle;
    const char* providerid;
    const char* localid;
    const char* thumbnailurl;
    const char* mimetype;
    const char* url;
    const char* size;
    struct datasync_lumenquill_book* next;
} datasync_lumenquill_book;

/// Fetches the service's list, then runs datasync_lumenquill_updateRecentBooks; without an account, runs it at once.
/// After false, no callback follows.
bool datasync_lumenquill_syncRecentBooks(void);

/// Sends changed entries, fetches new ones and the positions of all, and drops what a freshly fetched list lacks.
bool datasync_lumenquill_updateRecentBooks(void);

/// An update lasts from the first begin to the last end.
void datasync_lumenquill_beginRecentBooksWork(void);
void datasync_lumenquill_endRecentBooksWork(void);

/// Called when an update has ended.
void datasync_lumenquill_setRecentBooksChangedCallback(void (*callback)(void));
/// Called when an update starts and when it ends.
void datasync_lumenquill_setSyncActivityCallback(void (*callback)(bool active));

/// Lists the books, most recently read first. False when there has never been one.
bool datasync_lumenquill_getRecentBooks(datasync_lumenquill_book** first);
void datasync_lumenquill_freeRecentBooks(datasync_lumenquill_book* first);

/// Stays true for a removed book until the service has confirmed the removal.
bool datasync_lumenquill_hasRecentBook(const char* bookId);
bool datasync_lumenquill_removeRecentBook(const char* bookId);

/// Writes one "<book id>.zid" for each book into the folder. False when there has never been a book or a write fails.
bool datasync_lumenquill_exportRecentBooks(const char* folder);

#ifdef __cplusplus
}
#endif
