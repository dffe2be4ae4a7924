/// How the answer of a service is read as text: the one rule for every answer that the engine, the bookshelf and the
/// application read. Any thread may call this.
#pragma once

#include <string>
#include <string_view>

namespace ust {

/// As an XML processor tells a document's encoding from its first bytes: a byte-order mark decides, then the "<?" of a
/// declaration in UTF-16 or UTF-32 without one, then, for 8-bit bytes, `assumedEncoding` (a service known to send
/// another encoding than it declares), then the encoding that the XML declaration names, and otherwise UTF-8. Both are
/// labels of the Encoding Standard's table; a label that it lacks, or that names UTF-16 in 8-bit bytes, names nothing.
/// The encoding's decoder turns each error into one U+FFFD. The text is UTF-8 without the mark, up to its first NUL
/// character.
std::string answerToUtf8(std::string_view bytes, std::string_view assumedEncoding);

} // namespace ust
