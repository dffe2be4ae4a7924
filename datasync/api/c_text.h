/// Texts on their way across the flat interface.
#pragma once

#include <cstring>
#include <string>

namespace datasync {

inline std::string fromHost(const char* text) {
    return text ? text : "";
}

/// A copy that the host releases, through a function that ends in `delete[]`.
inline char* copyForHost(const std::string& text) {
    return std::strcpy(new char[text.size() + 1], text.c_str());
}

/// Keeps a text in a function's own buffer until that function is called again.
inline const char* lendToHost(std::string& buffer, std::string text) {
    buffer = std::move(text);
    return buffer.c_str();
}

} // namespace datasync
