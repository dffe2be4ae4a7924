/// Decoding into UTF-8 by the Encoding Standard's decoders, with its rules for a byte that means nothing: each error
/// becomes one U+FFFD and decoding resumes where the standard says, so that no byte of a bad sequence is read as a
/// letter. Any thread may call this.
#pragma once

#include "foundation/encodings.h"

#include <optional>
#include <string>
#include <string_view>

namespace ust {

/// The bytes as UTF-8. A byte-order mark is no concern of this: a caller that honours one removes it first.
std::string decodeToUtf8(std::string_view bytes, Encoding encoding);

struct ByteOrderMark {
    Encoding encoding;
    std::size_t size;
};

/// The encoding that the text's byte-order mark names, UTF-32's included.
std::optional<ByteOrderMark> byteOrderMarkOf(std::string_view bytes);

/// The encoding of markup in UTF-16 or UTF-32 without a byte-order mark, told by the bytes of its first character, a
/// "<", and in UTF-16 of the ASCII character after it, as the XML standard's appendix on finding an encoding tells
/// "<?".
std::optional<Encoding> unmarkedWideEncodingOf(std::string_view markup);

/// The encoding of plain text in UTF-16 or UTF-32 without a byte-order mark, told by its zero bytes, which no 8-bit
/// text has: in UTF-32 each unit of four bytes holds a character, its two high bytes zero or nearly; in UTF-16 the
/// letters of Latin, Greek or Cyrillic text, its spaces and its line ends have a zero in every other byte. Text whose
/// characters all lie beyond these, as Chinese in UTF-16, has too few zeros to tell.
std::optional<Encoding> unmarkedWideTextEncodingOf(std::string_view text);

/// The bytes as UTF-8, in the encoding that their byte-order mark names, which it removes, or else in `encoding`.
std::string decodeMarkedToUtf8(std::string_view bytes, Encoding encoding);

} // namespace ust
