/// Text files in whatever encoding they come. Any thread may call this.
#pragma once

#include <optional>
#include <string>

namespace lq {

/// Guesses the encoding and gives UTF-8 without a byte-order mark, read by the engine's table of labels and its
/// decoders. Each error in the encoding becomes one U+FFFD. None when the bytes are not text.
std::optional<std::string> decodeText(std::string bytes);

} // namespace lq
