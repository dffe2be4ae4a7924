/// Numbers to and from text, whatever the locale.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace datasync {

/// Reads the digits at the start of the text, after white space and a sign; 0 when there are none or too many.
inline int leadingInteger(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

/// As printf's "%.*g" writes it.
inline std::string formatSignificant(double value, int digits) {
    char text[64];
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::general, digits).ptr};
}

} // namespace datasync
