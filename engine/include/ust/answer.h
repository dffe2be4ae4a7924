/// The text of a service's answer or of a text file, read by one rule wherever it is read, so that the engine, the
/// bookshelf and the application read the same bytes as the same text. Any thread may call these.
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
/// whatever it declares; then the one that the XML declaration names; and otherwise UTF-8, the XML default.
/// Names are read by the Encoding Standard's table of labels, as browsers read them, and each encoding by the
/// standard's decoder. A label that the table lacks, or UTF-16 named in 8-bit bytes, names nothing, so that an answer
/// labelled wrongly is read as the default rather than lost. Each error of the decoder becomes one U+FFFD.
///
/// `serverEncoding` is a DAISY Online provider's setting of that name, or null: "latin1" says that the service sends
/// Latin-1, which reads as windows-1252 as the table says; any other value says nothing.
char* ust_answer_toUtf8(const char* bytes, size_t size, const char* serverEncoding, size_t* length);

void ust_answer_free(char* text);

/// Text, such as a plain-text book, as UTF-8 in a block that ust_answer_free releases, `length` receiving its length:
/// a byte-order mark of UTF-8, UTF-16 or UTF-32 decides, and otherwise the encoding that `label` names by the same
/// table. Null, with a length of 0, when the label names none and there is no mark, or memory runs out.
char* ust_text_toUtf8(const char* bytes, size_t size, const char* label, size_t* length);

#ifdef __cplusplus
}
#endif
