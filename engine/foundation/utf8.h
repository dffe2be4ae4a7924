/// Checking, repairing and converting to UTF-8. A byte that is not part of a sound character becomes "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ust {

inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

constexpr bool isUtf8Continuation(char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The bytes of the character at the start of the text; 0 when it is invalid or cut short.
std::size_t utf8_characterLength(std::string_view text);

bool utf8_isValid(std::string_view text);

/// Whether the text shows something: a character that is neither white space, as a no-break space, nor one that is
/// never drawn, as a zero-width space. Invalid bytes show.
bool utf8_showsSomething(std::string_view text);

/// The number of characters that start within the first `byteCount` bytes.
std::size_t utf8_bytePositionToCharacterPosition(std::string_view text, std::size_t byteCount = std::string_view::npos);

/// Where the character with this number starts; the text's size when there is none.
std::size_t utf8_characterPositionToBytePosition(std::string_view text, std::size_t characters);

/// The text's first and last characters; 0 where it is empty or the character is invalid.
char32_t utf8_firstCharacter(std::string_view text);
char32_t utf8_lastCharacter(std::string_view text);

/// At most `byteCount` bytes, never ending inside a character.
std::string_view utf8_prefix(std::string_view text, std::size_t byteCount);

void appendUtf8(std::string& out, char32_t character);

std::string repairUtf8(std::string text);

/// Repairs the text and drops its control characters, apart from the line ends asked for. A dropped tab or line end
/// leaves a space where it alone kept two words apart.
std::string safe_utf8(std::string_view text, bool keepNewline, bool keepCarriageReturn);

std::string latin1ToUtf8(std::string_view text);

/// Plain text as UTF-8 without a byte-order mark. A mark of UTF-16 or UTF-32 is honoured, and text in either without
/// one is told by its zero bytes (see decoders.h).
std::string textToUtf8(std::string bytes);

/// The label that the XML declaration's `encoding` or a `meta` element's `charset` (its own, or that of its
/// `http-equiv` Content-Type) gives, in lower case; empty when the markup's head declares none.
std::string markupDeclaredLabel(std::string_view markup);

/// XML or HTML as UTF-8, decoded from the encoding that it declares by the Encoding Standard's label (see decoders.h).
std::string markupToUtf8(std::string bytes);

} // namespace ust
