#include "foundation/answer_text.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <algorithm>

namespace ust {
namespace {

using namespace std::string_view_literals;

struct Signature {
    std::string_view bytes;
    const char* encoding;
    /// A byte-order mark is no part of the text; the "<?" of a declaration is.
    bool isMark;
};

/// Marks before the signatures that they begin, as the mark of UTF-32 little-endian begins with that of UTF-16.
constexpr Signature signatures[] = {
    {"\xFF\xFE\0\0"sv, "UTF-32LE", true}, {"\0\0\xFE\xFF"sv, "UTF-32BE", true}, {"\xEF\xBB\xBF"sv, "UTF-8", true},
    {"\xFF\xFE"sv, "UTF-16LE", true},     {"\xFE\xFF"sv, "UTF-16BE", true},     {"<\0\0\0"sv, "UTF-32LE", false},
    {"\0\0\0<"sv, "UTF-32BE", false},     {"<\0?\0"sv, "UTF-16LE", false},      {"\0<\0?"sv, "UTF-16BE", false},
};

/// XML's pattern of an encoding's name, which also keeps a name from asking the converter for more than a conversion.
bool isEncodingName(std::string_view name) {
    const auto isNameCharacter = [](char c) { return isAsciiAlphanumeric(c) || c == '.' || c == '_' || c == '-'; };
    return !name.empty() && isAsciiAlphanumeric(name[0]) && !isDigit(name[0]) &&
           std::ranges::all_of(name, isNameCharacter);
}

/// Whether the system knows the encoding and the bytes of a declaration read as themselves in it, as they must for a
/// declaration that was read as 8-bit text. UTF-16 and UTF-32 fail this whatever their name.
bool readsDeclaration(const std::string& encoding) {
    constexpr std::string_view opening = "<?xml ";
    return isEncodingName(encoding) && convertToUtf8(opening, encoding) == opening;
}

/// The value of the declaration's encoding, which is the declaration's second pseudo-attribute, if it has one. The
/// declaration ends at the first "?>".
std::string declaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml") || bytes.size() < 6 || !isSpace(bytes[5]))
        return {};
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    for (std::size_t key = declaration.find("encoding"); key != std::string_view::npos;
         key = declaration.find("encoding", key + 1)) {
        if (!isSpace(declaration[key - 1]))
            continue;
        std::size_t at = declaration.find_first_not_of(" \t\r\n", key + 8);
        if (at == std::string_view::npos || declaration[at] != '=')
            continue;
        at = declaration.find_first_not_of(" \t\r\n", at + 1);
        if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
            continue;
        const std::size_t end = declaration.find(declaration[at], at + 1);
        return end == std::string_view::npos ? "" : std::string(declaration.substr(at + 1, end - at - 1));
    }
    return {};
}

} // namespace

std::string answerToUtf8(std::string_view bytes, std::string_view assumedEncoding) {
    std::string encoding = "UTF-8";
    bool fromBytes = false;
    for (const auto& [signature, name, isMark] : signatures) {
        if (bytes.starts_with(signature)) {
            encoding = name;
            fromBytes = true;
            if (isMark)
                bytes.remove_prefix(signature.size());
            break;
        }
    }
    if (!fromBytes) {
        if (std::string assumed(assumedEncoding); readsDeclaration(assumed))
            encoding = std::move(assumed);
        else if (std::string declared = declaredEncoding(bytes); readsDeclaration(declared))
            encoding = std::move(declared);
    }
    std::string text = convertToUtf8(bytes, encoding, "\uFFFD").value_or(std::string());
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace ust
