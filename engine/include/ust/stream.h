/// Streams cross the interface as integer handles. 0 is a valid handle and -1 means failure. The host destroys the
/// handles it gets. Every function here may be called from any thread, and so may every callback.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// A stream whose operations are the host's read callbacks.
int ust_stream_newReadStream(void);
/// Opens a file for reading.
int ust_stream_loadFileStream(const char* path);
/// A stream that reads both streams side by side, answers as the first, and logs every difference.
int ust_stream_streamVerifier(int handle1, int handle2);

/// A stream whose bytes go to the host's write callback.
int ust_stream_newWriteStream(void);
/// Creates or empties a file.
int ust_stream_newWriteFileStream(const char* path);

/// Opens the reader if need be and copies from its position to its end. 0 when reading or writing failed, else 1.
int ust_stream_copyTo(int readHandle, int writeHandle);

/// What `ust_stream_copyWholeTo` did.
typedef enum { wholeCopy_copied, wholeCopy_tooLarge, wholeCopy_failed } ust_stream_WholeCopy;
/// Copies the whole of the reader, from its start, to the writer, where it is to be held in memory: no more than the
/// engine itself reads whole. A reader that says it holds more, as an archive's entry that inflates past that, is
/// refused before a byte of it is read; one that holds more than it said fails as it is read. Nothing is written but
/// the whole.
ust_stream_WholeCopy ust_stream_copyWholeTo(int readHandle, int writeHandle);

/// A stream that the engine still uses lives on without its handle; the host hears of its end by the close callback.
bool ust_stream_destroyStream(int handle);

void ust_stream_setOnOpen(bool (*callback)(int handle));
void ust_stream_setOnIsOpen(bool (*callback)(int handle));
void ust_stream_setOnClose(void (*callback)(int handle));
/// `whence` is 0 from the start, 1 from the position and 2 from the end.
void ust_stream_setOnSeek(bool (*callback)(int handle, int64_t offset, int whence));
void ust_stream_setOnSize(int64_t (*callback)(int handle));
void ust_stream_setOnTell(int64_t (*callback)(int handle));
/// Returns the number of bytes read, or a negative number for an error.
void ust_stream_setOnRead(int64_t (*callback)(int handle, void* buffer, uint64_t length));
/// Returns 0 for an error.
void ust_stream_setOnWrite(int (*callback)(int handle, const void* data, uint64_t length));

/// Both return the handle of a host stream over the response body, or -1. Each header is a whole line, valid only
/// during the call.
void ust_stream_setOnHTTPGet(int (*callback)(const char* url, unsigned headerCount, const char** headers));
void ust_stream_setOnHTTPPost(int (*callback)(const char* url, unsigned headerCount, const char** headers,
                                              const char* body));

/// Progress of a streamed book: 0 when preparing begins, 1 and then 3 when it ends, and 2 when the book is released.
void ust_stream_setOnHTTPPrepareState(void (*callback)(int state));
/// Names a resource of a streamed book that will be needed.
void ust_stream_setOnHTTPPrepare(void (*callback)(const char* url, unsigned headerCount, const char** headers));

/// The HTTP reads that are under way are no longer needed, since the sound starts again elsewhere: the reader has
/// moved, or the speed has changed. The host may end their waits at once. Such a read then gives no bytes, and is no
/// failure of the book. Reads that begin later are wanted.
void ust_stream_setOnHTTPAbandon(void (*callback)(void));

/// Percent-encodes, or decodes when `decode` is 1. Returns the length of the result, and is first asked for it with a
/// null `out`. A length of 0 or less means that the text cannot be converted; it is then used as it is.
void ust_urlencoding_setOnUrlEncode(int (*callback)(const char* text, char* out, unsigned outLength, int decode));

#ifdef __cplusplus
}
#endif
