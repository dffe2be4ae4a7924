#include "foundation/answer_text.h"

#include "foundation/decoders.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <optional>
#include <utility>

namespace ust {
namespace {

using namespace std::string_view_literals;

/// The encoding that a label names, where 8-bit text can be in it.
std::optional<Encoding> eightBitEncoding(std::string_view label) {
    const auto encoding = encodingForLabel(label);
    return encoding && canBeNamedInEightBitText(*encoding) ? encoding : std::nullopt;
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

std::string upToNul(std::string text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace

std::string charsetOf(std::string_view contentType) {
    std::size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const std::size_t equals = contentType.find_first_of(";=", at + 1);
        if (equals == std::string_view::npos || contentType[equals] == ';') {
            at = equals;
            continue;
        }
        const std::string_view name = trimmed(contentType.substr(at + 1, equals - at - 1));
        std::size_t valueStart = contentType.find_first_not_of(" \t", equals + 1);
        std::string value;
        if (valueStart != std::string_view::npos && contentType[valueStart] == '"') {
            // A quoted value may hold a ";"; a backslash takes the next character as it is.
            for (at = valueStart + 1; at < contentType.size() && contentType[at] != '"'; ++at) {
                if (contentType[at] == '\\' && at + 1 < contentType.size())
                    ++at;
                value += contentType[at];
            }
            at = contentType.find(';', at);
        } else {
            valueStart = std::min(valueStart, contentType.size());
            at = contentType.find(';', valueStart);
            value = trimmed(contentType.substr(valueStart, at - valueStart));
        }
        if (equalsIgnoringCase(name, "charset"))
            return value;
    }
    return {};
}

std::string answerToUtf8(std::string_view bytes, std::string_view contentType, std::string_view assumedEncoding) {
    std::optional<Encoding> encoding;
    if (const auto mark = byteOrderMarkOf(bytes)) {
        encoding = mark->encoding;
        bytes.remove_prefix(mark->size);
    }
    if (!encoding)
        encoding = unmarkedWideEncodingOf(bytes);
    if (!encoding)
        encoding = eightBitEncoding(assumedEncoding);
    // Outside the bytes, the header may name any encoding, UTF-16 too.
    if (!encoding)
        encoding = encodingForLabel(charsetOf(contentType));
    if (!encoding)
        encoding = eightBitEncoding(declaredEncoding(bytes));
    return upToNul(decodeToUtf8(bytes, encoding.value_or(Encoding::Utf8)));
}

std::string plainAnswerToUtf8(std::string_view bytes, std::string_view contentType) {
    const auto labelled = encodingForLabel(charsetOf(contentType));
    return upToNul(decodeMarkedToUtf8(bytes, labelled.value_or(Encoding::Utf8)));
}

std::string pageAnswerToUtf8(std::string_view bytes, std::string_view contentType) {
    auto encoding = encodingForLabel(charsetOf(contentType));
    if (!encoding)
        encoding = eightBitEncoding(markupDeclaredLabel(bytes));
    return upToNul(decodeMarkedToUtf8(bytes, encoding.value_or(Encoding::Utf8)));
}

} // namespace ust
