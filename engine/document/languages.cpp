#include "document/languages.h"

#include "foundation/text.h"

namespace ust {

std::optional<std::string> declaredLanguage(const XML::AttributeList& attributes) {
    // Where both are given, as XHTML allows, the XML one counts.
    for (const char* name : {"xml:lang", "lang"}) {
        if (const std::string* value = attributes.getAttribute(name)) {
            const std::string_view tag = trimmed(*value);
            return tag.empty() ? std::string(unknownLanguage) : std::string(tag);
        }
    }
    return std::nullopt;
}

std::string bookLanguage(const Document& document) {
    for (const auto& [name, value] : document.meta) {
        if (equalsIgnoringCase(name, "dc:language") && !trimmed(value).empty())
            return std::string(trimmed(value));
    }
    return {};
}

std::string languageOf(const Document& document, const Text& text) {
    return text.language.empty() ? bookLanguage(document) : text.language;
}

} // namespace ust
