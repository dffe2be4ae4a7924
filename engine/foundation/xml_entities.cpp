#include "foundation/xml_entities.h"

#include "foundation/text.h"
#include "foundation/utf8.h"

#include <charconv>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

namespace ust::XML {

namespace {

bool isForbidden(char c) {
    return static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\n' && c != '\r';
}

bool namesAllowedCharacter(std::string_view digits) {
    const bool isHexadecimal = digits.starts_with('x');
    digits.remove_prefix(isHexadecimal);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, isHexadecimal ? 16 : 10);
    return error == std::errc() && end == digits.end() && IS_CHAR(value);
}

/// Appends what the "&" at the start of the text stands for, and returns how many bytes that took.
std::size_t appendReference(std::string& out, std::string_view text) {
    const auto nameEnd =
        std::find_if(text.begin() + 1, text.end(), [](char c) { return !isAsciiAlphanumeric(c) && c != '#'; });
    const std::string name(text.begin() + 1, nameEnd);
    if (name.empty() || nameEnd == text.end() || *nameEnd != ';') {
        out += "&amp;";
        return 1;
    }
    const std::string_view reference(text.begin(), nameEnd + 1);
    if (name.starts_with('#'))
        out += namesAllowedCharacter(std::string_view(name).substr(1)) ? reference : " ";
    else if (isOneOf(name, {"amp", "lt", "gt", "quot", "apos"}))
        out += reference;
    else if (const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str())))
        appendUtf8(out, entity->value);
    return reference.size();
}

/// The length of the character-data section or comment at the start of the text; 0 when it is neither.
std::size_t literalLength(std::string_view text) {
    for (const auto& [open, close] : {std::pair{"<![CDATA[", "]]>"}, {"<!--", "-->"}}) {
        if (text.starts_with(open))
            return std::min(text.find(close), text.size());
    }
    return 0;
}

} // namespace

std::string resolveEntities(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < xml.size();) {
        if (xml[at] == '&') {
            out += xml.substr(copied, at - copied);
            copied = at += appendReference(out, xml.substr(at));
        } else if (xml[at] == '!' && at > 0) {
            at += std::max<std::size_t>(literalLength(xml.substr(at - 1)), 1);
        } else {
            ++at;
        }
    }
    out += xml.substr(std::min(copied, xml.size()));
    std::ranges::replace_if(out, isForbidden, ' ');
    return out;
}

} // namespace ust::XML
