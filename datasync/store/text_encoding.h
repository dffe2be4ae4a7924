/// The encodings of stored texts. Base64 is written in the URL-safe alphabet and read in either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace datasync {

/// What the reader is shown in place of a name or note that cannot be decoded.
inline constexpr char undecodableText[] = "Failed to decode text";

std::string encodeBase64(std::string_view bytes);

/// Stops at the first character that is not of the alphabet.
std::string decodeBase64(std::string_view text);

/// For texts that become setting names, and so stand in addresses.
std::string encodeBase64Unpadded(std::string_view text);

/// The following four give nothing for an empty text, or one that decodes to nothing.
std::optional<std::string> encodeBase64Text(std::string_view text);
std::optional<std::string> decodeBase64Text(std::string_view text);

/// Keeps a password from a casual look and no more: the reader's other devices must be able to undo it.
std::optional<std::string> scrambleText(std::string_view text, std::string_view key);
std::optional<std::string> unscrambleText(std::string_view text, std::string_view key);

/// Like decodeBase64Text, but an empty text stands for itself.
std::optional<std::string> decodeBase64UnlessEmpty(std::string_view text);

} // namespace datasync
