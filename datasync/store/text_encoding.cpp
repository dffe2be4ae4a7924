#include "store/text_encoding.h"

#include <cstdint>

namespace datasync {
namespace {

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int bitsPerDigit = 6;
constexpr int bitsPerByte = 8;
constexpr std::uint32_t digitMask = 0x3F;

std::size_t digitValue(char digit) {
    return base64Alphabet.find(digit == '+' ? '-' : digit == '/' ? '_' : digit);
}

std::string xorWithKey(std::string bytes, std::string_view key) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % key.size()];
    return bytes;
}

std::optional<std::string> asText(const std::string& bytes) {
    if (bytes.empty())
        return std::nullopt;
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace

std::string encodeBase64Unpadded(std::string_view text) {
    std::string encoded;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (const unsigned char byte : text) {
        pending = pending << bitsPerByte | byte;
        for (pendingBits += bitsPerByte; pendingBits >= bitsPerDigit; pendingBits -= bitsPerDigit)
            encoded += base64Alphabet[pending >> (pendingBits - bitsPerDigit) & digitMask];
    }
    if (pendingBits > 0)
        encoded += base64Alphabet[pending << (bitsPerDigit - pendingBits) & digitMask];
    return encoded;
}

std::string encodeBase64(std::string_view bytes) {
    std::string encoded = encodeBase64Unpadded(bytes);
    encoded.append((4 - encoded.size() % 4) % 4, '=');
    return encoded;
}

std::string decodeBase64(std::string_view text) {
    std::string bytes;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (const char digit : text) {
        const std::size_t value = digitValue(digit);
        if (value == std::string_view::npos)
            break;
        pending = pending << bitsPerDigit | value;
        pendingBits += bitsPerDigit;
        if (pendingBits >= bitsPerByte) {
            pendingBits -= bitsPerByte;
            bytes += static_cast<char>(pending >> pendingBits);
        }
    }
    return bytes;
}

std::optional<std::string> encodeBase64Text(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return encodeBase64(text);
}

std::optional<std::string> decodeBase64Text(std::string_view text) {
    return asText(decodeBase64(text));
}

std::optional<std::string> scrambleText(std::string_view text, std::string_view key) {
    return encodeBase64Text(xorWithKey(std::string(text), key));
}

std::optional<std::string> unscrambleText(std::string_view text, std::string_view key) {
    return asText(xorWithKey(decodeBase64(text), key));
}

std::optional<std::string> decodeBase64UnlessEmpty(std::string_view text) {
    return text.empty() ? std::string() : decodeBase64Text(text);
}

} // namespace datasync
