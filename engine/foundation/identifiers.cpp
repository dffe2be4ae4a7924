#include "foundation/identifiers.h"

#include "foundation/text.h"

#include <algorithm>
#include <cstdint>
#include <uuid/uuid.h>

namespace ust {

std::string generateUuid() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    char text[UUID_STR_LEN];
    uuid_unparse(uuid, text);
    return text;
}

std::string toIdentifier(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return !isAsciiAlphanumeric(c); }, '_');
    return text;
}

std::string base64Encode(std::string_view bytes) {
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    for (std::size_t in = 0, out = 0; in < bytes.size(); in += 3, out += 4) {
        const std::size_t count = std::min<std::size_t>(bytes.size() - in, 3);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < count; ++i)
            group |= static_cast<unsigned char>(bytes[in + i]) << (16 - 8 * i);
        for (std::size_t i = 0; i <= count; ++i)
            text[out + i] = alphabet[group >> (18 - 6 * i) & 0x3F];
    }
    return text;
}

} // namespace ust
