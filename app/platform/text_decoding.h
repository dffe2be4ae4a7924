/// Text files in whatever encoding they come. Any thread may call this.
#pragma once

#include <optional>
#include <string>

namespace lq {

/// Guesses the encoding and gives UTF-8 without a byte-order mark. Bytes that mean nothing in the encoding become
/// U+FFFD. None when the bytes are not text.
std::optional<std::string> decodeText(std::string bytes);

/// Reads markup as its byte-order mark, UTF-16 without one, or its XML declaration says, and otherwise as UTF-8; gives
/// UTF-8 without the mark. None when the bytes are not valid UTF-8 where they should be, or the encoding is unknown.
std::optional<std::string> decodeMarkup(std::string bytes);

} // namespace lq
