#include "foundation/utf8.h"

#include "foundation/decoders.h"
#include "foundation/text.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ust {
namespace {

constexpr char replacement = '?';

bool isAscii(char byte) {
    return (byte & 0x80) == 0;
}

} // namespace

std::string markupDeclaredLabel(std::string_view markup) {
    constexpr std::size_t headLength = 4096;
    const std::string head = toLower(markup.substr(0, headLength));
    for (const auto& [tagStart, key] : {std::pair{"<?xml", "encoding"}, {"<meta", "charset"}}) {
        for (std::size_t at = head.find(tagStart); at != std::string::npos; at = head.find(tagStart, at + 1)) {
            const std::string tag = head.substr(at, head.find('>', at) - at);
            const std::size_t start = tag.find_first_not_of(" \"'=", tag.find('=', tag.find(key)));
            if (start != std::string::npos)
                return tag.substr(start, tag.find_first_of(" \"';/?", start) - start);
        }
    }
    return {};
}

std::size_t utf8_characterLength(std::string_view text) {
    if (text.empty() || isAscii(text[0]))
        return text.empty() ? 0 : 1;
    const unsigned char lead = text[0];
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length || !std::ranges::all_of(text.substr(1, length - 1), isUtf8Continuation))
        return 0;
    const unsigned char second = text[1];
    const bool isOverlong = (lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90);
    const bool isSurrogate = lead == 0xED && second >= 0xA0;
    const bool isBeyondUnicode = lead == 0xF4 && second >= 0x90;
    return isOverlong || isSurrogate || isBeyondUnicode ? 0 : length;
}

bool utf8_isValid(std::string_view text) {
    while (const std::size_t length = utf8_characterLength(text))
        text.remove_prefix(length);
    return text.empty();
}

std::size_t utf8_bytePositionToCharacterPosition(std::string_view text, std::size_t byteCount) {
    return std::ranges::count_if(text.substr(0, byteCount), [](char byte) { return !isUtf8Continuation(byte); });
}

std::size_t utf8_characterPositionToBytePosition(std::string_view text, std::size_t characters) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!isUtf8Continuation(text[at]) && characters-- == 0)
            return at;
    }
    return text.size();
}

bool utf8_showsSomething(std::string_view text) {
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 character = 0;
        U8_NEXT(text.data(), at, length, character);
        if (character < 0 ||
            (!u_isUWhiteSpace(character) && !u_hasBinaryProperty(character, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)))
            return true;
    }
    return false;
}

char32_t utf8_firstCharacter(std::string_view text) {
    // The macro reads a byte before it looks at the length.
    if (text.empty())
        return 0;
    std::int32_t at = 0;
    UChar32 character = 0;
    U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), character);
    return character < 0 ? 0 : static_cast<char32_t>(character);
}

char32_t utf8_lastCharacter(std::string_view text) {
    auto at = static_cast<std::int32_t>(text.size());
    UChar32 character = 0;
    U8_PREV(text.data(), 0, at, character);
    return character < 0 ? 0 : static_cast<char32_t>(character);
}

std::string_view utf8_prefix(std::string_view text, std::size_t byteCount) {
    while (byteCount > 0 && byteCount < text.size() && isUtf8Continuation(text[byteCount]))
        --byteCount;
    return text.substr(0, byteCount);
}

void appendUtf8(std::string& out, char32_t character) {
    constexpr unsigned char leadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
    int continuations = character < 0x80 ? 0 : character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    out += static_cast<char>(leadBits[continuations] | character >> 6 * continuations);
    while (continuations-- > 0)
        out += static_cast<char>(0x80 | (character >> 6 * continuations & 0x3F));
}

std::string repairUtf8(std::string text) {
    for (std::size_t at = 0; at < text.size();) {
        if (isAscii(text[at]))
            ++at;
        else if (const std::size_t length = utf8_characterLength(std::string_view(text).substr(at)))
            at += length;
        else
            text[at] = replacement;
    }
    return text;
}

std::string safe_utf8(std::string_view text, bool keepNewline, bool keepCarriageReturn) {
    const auto dropped = [&](char c) {
        const bool isControl = (isAscii(c) && c < ' ') || c == '\x7F';
        return isControl && !(c == '\n' && keepNewline) && !(c == '\r' && keepCarriageReturn);
    };
    std::string repaired = repairUtf8(std::string(text));
    // Most texts hold no character to drop, and are safe as they are.
    if (std::ranges::none_of(repaired, dropped))
        return repaired;
    std::string safe;
    safe.reserve(repaired.size());
    bool spaceOwed = false;
    for (const char c : repaired) {
        if (dropped(c)) {
            spaceOwed = spaceOwed || isSpace(c);
            continue;
        }
        if (spaceOwed && !isSpace(c) && !safe.empty() && !isSpace(safe.back()))
            safe += ' ';
        spaceOwed = false;
        safe += c;
    }
    return safe;
}

std::string latin1ToUtf8(std::string_view text) {
    std::string converted;
    for (const unsigned char byte : text)
        appendUtf8(converted, byte);
    return converted;
}

std::string textToUtf8(std::string bytes) {
    if (const auto mark = byteOrderMarkOf(bytes); mark && mark->encoding != Encoding::Utf8)
        return decodeMarkedToUtf8(bytes, Encoding::Utf8);
    if (const auto wide = unmarkedWideTextEncodingOf(bytes))
        return decodeToUtf8(bytes, *wide);
    if (bytes.starts_with(utf8ByteOrderMark))
        bytes.erase(0, utf8ByteOrderMark.size());
    return repairUtf8(std::move(bytes));
}

std::string markupToUtf8(std::string bytes) {
    if (const auto wide = unmarkedWideEncodingOf(bytes))
        return decodeToUtf8(bytes, *wide);
    const auto encoding =
        bytes.starts_with(utf8ByteOrderMark) ? std::nullopt : encodingForLabel(markupDeclaredLabel(bytes));
    // A file that was converted often keeps its old declaration, and other encodings hardly ever pass for UTF-8.
    const auto looksLikeUtf8 = [&] { return !std::ranges::all_of(bytes, isAscii) && utf8_isValid(bytes); };
    if (encoding && *encoding != Encoding::Utf8 && canBeNamedInEightBitText(*encoding) && !looksLikeUtf8())
        return decodeToUtf8(bytes, *encoding);
    return textToUtf8(std::move(bytes));
}

} // namespace ust
