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
/// The encoding is told in the order of the rule for XML received over HTTP: a byte-order mark decides, then the "<?"
/// of a declaration in UTF-16 or UTF-32 of either byte order; then, for 8-bit bytes, the encoding that the service is
/// known to send, whatever it labels; then the `charset` parameter of the answer's `contentType` (the value of its
/// Content-Type header, or null), quoted or not; then the encoding that the XML declaration names; and otherwise
/// UTF-8, the XML default. Names are read by the Encoding Standard's table of labels, as browsers read them, and each
/// encoding by the standard's decoder. A label that the table lacks, or UTF-16 named by a declaration in 8-bit bytes,
/// names nothing, so that an answer labelled wrongly is read by the next step rather than lost. Each error of the
/// decoder becomes one U+FFFD.
///
/// `serverEncoding` is a DAISY Online provider's setting of that name, or null: "latin1" says that the service sends
/// Latin-1, which reads as windows-1252 as the table says; any other value says nothing.
char* ust_answer_toUtf8(const char* bytes, size_t size, const char* contentType, const char* serverEncoding,
                        size_t* length);

/// An answer that is neither XML nor a web page, such as a line of text, by the same rule without the XML declaration:
/// a byte-order mark decides, then the `charset` of `contentType`, and otherwise UTF-8. Null only when memory runs out.
char* ust_answer_plainToUtf8(const char* bytes, size_t size, const char* contentType, size_t* length);

/// A web page, such as a library's sign-in page, as a browser tells its encoding: a byte-order mark decides, then the
/// `charset` of `contentType`, then the encoding that the page's XML declaration or `meta` element (its `charset`, or
/// the `charset` of its `http-equiv` Content-Type) names, and otherwise UTF-8. A page that names UTF-16 in 8-bit bytes
/// names nothing. Null only when memory runs out.
char* ust_answer_pageToUtf8(const char* bytes, size_t size, const char* contentType, size_t* length);

void ust_answer_free(char* text);

/// Text, such as a plain-text book, as UTF-8 in a block that ust_answer_free releases, `length` receiving its length:
/// a byte-order mark of UTF-8, UTF-16 or UTF-32 decides, and otherwise the encoding that `label` names by the same
/// table. Null, with a length of 0, when the label names none and there is no mark, or memory runs out.
char* ust_text_toUtf8(const char* bytes, size_t size, const char* label, size_t* length);

/// Text without a word of its encoding, such as a plain-text book, as UTF-8 in a block that ust_answer_free releases,
/// by the one guess that the reader and the bookshelf read such a book by: valid UTF-8 stays as it is, a byte-order
/// mark decides, and otherwise a detector guesses the encoding, whose label the same table reads (windows-1252 when
/// it names nothing). Null, with a length of 0, when the bytes seem not to be text, or memory runs out.
char* ust_text_guessToUtf8(const char* bytes, size_t size, size_t* length);

/// A book's XML or HTML, such as a DAISY book's NCC or package file, as UTF-8 in a block that ust_answer_free releases,
/// by the rule by which the engine reads the book: a byte-order mark decides; then the encoding that the XML
/// declaration or a `meta` element (its `charset`, or the `charset` of its `http-equiv` Content-Type) declares, by
/// the same table, unless the bytes read as UTF-8; and otherwise UTF-8, repaired. Null only when memory runs out.
char* ust_markup_toUtf8(const char* bytes, size_t size, size_t* length);

#ifdef __cplusplus
}
#endif
