/// Plain text that comes without a word of its encoding, such as a text book, read by one guess wherever it is read,
/// so that a book's title and its text are the same letters. Any thread may call this.
#pragma once

#include <optional>
#include <string>

namespace ust {

/// UTF-8 without a byte-order mark: text that is valid UTF-8, without a NUL, stays as it is; a byte-order mark of
/// UTF-8, UTF-16 or UTF-32 decides; text in UTF-16 or UTF-32 without one is told by its zero bytes, as the plain text
/// loader tells it (textToUtf8); other text is read in the encoding that a detector of encodings guesses, by the
/// Encoding Standard's label and decoder, and in windows-1252 when the guess names nothing. Each error of the decoder
/// becomes one U+FFFD. None when the bytes seem not to be text.
std::optional<std::string> guessedTextToUtf8(std::string bytes);

} // namespace ust
