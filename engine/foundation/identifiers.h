#pragma once

#include <string>
#include <string_view>

namespace ust {

/// A random UUID in its 36-character form.
std::string generateUuid();

/// Turns every byte but an ASCII letter or digit into "_".
std::string toIdentifier(std::string text);

/// The standard alphabet, padded.
std::string base64Encode(std::string_view bytes);

} // namespace ust
