/// The open book, its reading position (0 to 1) and its reading time. Positions live in the general store, which the
/// host saves.
#pragma once

#include <datasync/recent_books.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Moves the reader to a stored position. Called after a book is opened: at once, or when the service has answered.
void datasync_lumenquill_setGoToPositionCallback(bool (*callback)(const char* bookId, double position));

/// Asks where the reader is. The texts stay the host's and may be left null; true means that the position is valid.
void datasync_lumenquill_setGetPositionCallback(bool (*callback)(const char* bookId, double* position,
                                                                 const char** chapter, const char** page,
                                                                 const char** text));

/// Asks the host to call datasync_lumenquill_syncReadingPosition after the delay.
void datasync_lumenquill_setSchedulePositionSyncCallback(void (*callback)(unsigned milliseconds));

/// Makes the book current, lists it as recent if it is a library's, opens its bookmarks, synchronises those and the
/// lexicons, and moves the reader to its position.
void datasync_lumenquill_onLoadBook(const datasync_lumenquill_book* book);
void datasync_lumenquill_onLoadClipboardText(const char* textId);

/// Stores and sends the position, bookmarks, statistics, lexicons and reader settings. True when the position's request
/// started.
bool datasync_lumenquill_onCloseBook(void);

/// Lists a library's book as recent and asks the service for its position. After false, `callback` is never called.
bool datasync_lumenquill_onDownloadBook(const datasync_lumenquill_book* book,
                                        void (*callback)(const char* bookId, bool found, double position,
                                                         void* context),
                                        void* context);

/// Each stores the reader's position with the event. The first three do nothing, and are false, with no open book.
bool datasync_lumenquill_onPlay(void);
bool datasync_lumenquill_onNavigate(void);
bool datasync_lumenquill_onStop(void);
bool datasync_lumenquill_onPlayBook(const char* bookId);
bool datasync_lumenquill_onNavigateBook(const char* bookId);
bool datasync_lumenquill_onStopBook(const char* bookId);

/// Asks the host for the position and stores it. False when there was no valid one.
bool datasync_lumenquill_storeReadingPosition(const char* bookId);
void datasync_lumenquill_syncReadingPosition(void);

bool datasync_lumenquill_hasStoredPosition(const char* bookId);
/// 0 when there is none.
double datasync_lumenquill_getStoredPosition(const char* bookId);
bool datasync_lumenquill_goToStoredPosition(const char* bookId);

/// UINT32_MAX for a book that was never read.
uint32_t datasync_lumenquill_getSecondsSinceLastRead(const char* bookId);
/// A text like "2024-03-05T17:04:09Z"; empty for a book that was never read.
const char* datasync_lumenquill_getLastReadTime(const char* bookId);

/// Adds seconds to the open book's statistics and saves them.
void datasync_lumenquill_saveReadingTime(unsigned passive, unsigned active, unsigned closed);
/// Only the accounts of organisations send statistics.
bool datasync_lumenquill_syncBookStatistics(void);

#ifdef __cplusplus
}
#endif
