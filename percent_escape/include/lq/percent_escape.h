/// The one way by which the program writes bytes as "%" and two hexadecimal digits, as an address or a name it makes
/// may need: an identifier on a page, a file's name from an identifier, a segment of a service's address, a link that
/// is handed over. Each caller says which bytes stay as they are, since what each name must keep apart differs, and
/// each keeps its own rule as stored names and peers rely on it. Header-only, with the standard library alone beneath
/// it, so that each box may build on it; any thread may call it.
#pragma once

#include <string>
#include <string_view>

namespace lq {

/// `bytes` with each byte for which `keeps` does not hold written as "%" and two upper-case hexadecimal digits.
/// `keeps` is asked of each byte as an unsigned char.
template <class Keeps>
std::string percentEscaped(std::string_view bytes, Keeps keeps) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size());
    for (const unsigned char byte : bytes) {
        if (keeps(byte))
            escaped += static_cast<char>(byte);
        else
            escaped += {'%', digits[byte >> 4], digits[byte & 0xF]};
    }
    return escaped;
}

} // namespace lq
