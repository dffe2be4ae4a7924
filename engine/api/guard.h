/// What every flat function needs at the boundary.
#pragma once

#include "foundation/log.h"

#include <exception>
#include <string>

namespace ust {

/// Runs the body, and answers with the fallback if it throws, since no exception may reach the host.
template <class Result, class Body>
Result guarded(Result fallback, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        ustLog(LogLevel::Error, "interface", "%s", error.what());
        return fallback;
    }
}

inline std::string fromHost(const char* text) {
    return text ? text : "";
}

/// Keeps a text in a function's own buffer until that function is called again.
inline const char* lendToHost(std::string& buffer, std::string_view text) {
    return buffer.assign(text).c_str();
}

} // namespace ust
