/// Text files in whatever encoding they come. Any thread may call this.
#pragma once

#include <optional>
#include <string>

namespace lq {

/// Guesses the encoding and gives UTF-8 without a byte-order mark. Bytes that mean nothing in the encoding become
/// U+FFFD. None when the bytes are not text.
std::optional<std::string> decodeText(std::string bytes);

} // namespace lq
