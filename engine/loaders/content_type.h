#pragma once

#include <string>

namespace ust {

/// The media type that a file's name suggests and, for a ".zip", the names in it; empty when there is none.
std::string detectContentType(const std::string& path);

} // namespace ust
