/// How the answer of a service is read as text: the one rule for every answer that the engine, the bookshelf and the
/// application read. Any thread may call this.
#pragma once

#include <string>
#include <string_view>

namespace ust {

/// The value of the `charset` parameter of a `Content-Type` header, unquoted; empty when it has none. Names of
/// parameters are compared without regard to ASCII case, and the first of the name counts.
std::string charsetOf(std::string_view contentType);

/// As a reader of XML received over HTTP tells its encoding: a byte-order mark decides, then the first "<" in UTF-16 or
/// UTF-32 without one; then, for 8-bit bytes, `assumedEncoding` (a service known to send another encoding
/// than it labels); then the `charset` of the answer's `contentType`; then the encoding that the XML declaration
/// names; and otherwise UTF-8. All are labels of the Encoding Standard's table; a label that it lacks, or a declaration
/// that names UTF-16 in 8-bit bytes, names nothing. The encoding's decoder turns each error into one U+FFFD. The text
/// is UTF-8 without the mark, up to its first NUL character.
std::string answerToUtf8(std::string_view bytes, std::string_view contentType, std::string_view assumedEncoding);

/// An answer that is neither XML nor a web page, such as a line of text: a byte-order mark decides, then the `charset`
/// of its `contentType`, and otherwise UTF-8. Up to the first NUL character, without the mark.
std::string plainAnswerToUtf8(std::string_view bytes, std::string_view contentType);

/// A web page, as a browser tells its encoding: a byte-order mark decides, then the `charset` of its `contentType`,
/// then the encoding that the page's own XML declaration or `meta` element names, where 8-bit text can be in it, and
/// otherwise UTF-8. Up to the first NUL character, without the mark.
std::string pageAnswerToUtf8(std::string_view bytes, std::string_view contentType);

} // namespace ust
