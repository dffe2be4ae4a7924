/// Text files in whatever encoding they come. Any thread may call this.
#pragma once

#include <optional>
#include <string>

namespace lq {

/// By the engine's guess for text without a word of its encoding (`ust_text_guessToUtf8`), which the bookshelf reads
/// a text book's title by too: UTF-8 without a byte-order mark, each error in the encoding one U+FFFD. None when the
/// bytes are not text.
std::optional<std::string> decodeText(std::string bytes);

} // namespace lq
