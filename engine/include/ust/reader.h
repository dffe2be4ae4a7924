/// The reader: one open book for the process, with a position in it.
///
/// These rules hold for every ust_reader_* function:
/// - The host calls from one thread at a time. Change callbacks run on whichever thread moved the position, which is an
///   engine's worker while it plays; they may call the getters but must not wait for the host's own thread.
/// - Callbacks stay registered from book to book. Null removes one.
/// - With no book open a function does nothing and gives its absent value: false, 0, or what it documents.
/// - Texts are UTF-8 and belong to the engine. They last until the book is closed, unless the function says otherwise.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The unsigned index of something that is not there.
#define UST_NO_INDEX 4294967295u

/// Closes the book.
void ust_reader_free_document(void);
/// Closes the book, and also forgets the callbacks and the choice of speech.
void ust_reader_free_library(void);
/// Has no effect.
void ust_reader_setOnCheck(bool (*callback)(const void*, unsigned long, long));

/// Levels are 1 verbose, 2 debug, 3 info, 4 warning and 5 error. Only the last two are kept, among the load errors.
void ust_log_message(int level, const char* tag, const char* text);
void ust_log_environment(void);
/// Milliseconds since 1970.
int64_t ust_log_clockNow(void);
/// Logs the seconds since a time from ust_log_clockNow.
void ust_log_duration(int64_t start, int level, const char* tag);
void ust_log_endSession(void);

#ifdef __cplusplus
}
#endif
