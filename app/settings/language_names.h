/// Language codes as the reader would say them. Any thread may call this.
#pragma once

#include <string>

namespace lq {

/// "German" for "de" and "English (GB)" for "en-GB". A code whose language has no text comes back as it is.
std::string languageName(const std::string& code);

} // namespace lq
