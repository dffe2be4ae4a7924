/// The text of a service's answer, read by one rule wherever it is read, so that the bookshelf and the application read
/// the same bytes as the same text. Any thread may call these.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The answer as UTF-8 without a byte-order mark, up to its first NUL character, in a block that ust_answer_free
/// releases; `length` receives its length. Null, with a length of 0, only when memory runs out.
///
/// The encoding is told as an XML processor tells it: a byte-order mark decides, then the "<?" of a declaration in
/// UTF-16 or UTF-32 of either byte order; then, for 8-bit bytes, the encoding that the service is known to send,
/// whatever it declares; then the one that the XML declaration names; and otherwise UTF-8, the XML default. An
/// encoding that the system does not know, or in which the declaration's own bytes do not read as they were read (such
/// as UTF-16 declared in 8-bit bytes), names nothing, so that an answer labelled wrongly is read as the default rather
/// than lost. Bytes that mean nothing in the encoding become U+FFFD.
///
/// `serverEncoding` is a DAISY Online provider's setting of that name, or null: "latin1" says that the service sends
/// Latin-1; any other value says nothing.
char* ust_answer_toUtf8(const char* bytes, size_t size, const char* serverEncoding, size_t* length);

void ust_answer_free(char* text);

#ifdef __cplusplus
}
#endif
