/// Numbers to and from text, whatever the locale.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace ust {

/// Reads the number at the start of the text, after white space and a sign; 0 when there is none or it is too large.
template <class Number>
Number leadingNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    text.remove_prefix(start == std::string_view::npos ? text.size() : start);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Words such as "inf" and "nan" are not numbers to a book.
    return value - value == 0 ? value : Number{};
}

/// As printf's "%.*f" writes it.
inline std::string formatFixed(double value, int decimals) {
    char text[400];
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed, decimals).ptr};
}

/// As printf's "%.*g" writes it.
inline std::string formatSignificant(double value, int digits = 6) {
    char text[64];
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::general, digits).ptr};
}

} // namespace ust
