#pragma once

#include <string>
#include <string_view>

namespace datasync {

/// Writes each byte for which `mustEscape` holds as "%" and two hexadecimal digits.
template <class Predicate>
std::string percentEncode(std::string_view text, Predicate mustEscape) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char byte : text) {
        if (mustEscape(byte))
            encoded += {'%', digits[byte >> 4], digits[byte & 0xF]};
        else
            encoded += static_cast<char>(byte);
    }
    return encoded;
}

} // namespace datasync
