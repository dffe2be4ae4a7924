#include "document/languages.h"

#include "foundation/text.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <array>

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

void OpenLanguages::enter(const XML::AttributeList& attributes) {
    if (std::optional<std::string> language = declaredLanguage(attributes))
        declared_.push_back({std::move(*language), depth_});
    ++depth_;
}

void OpenLanguages::leave() {
    if (depth_ == 0)
        return;
    --depth_;
    if (!declared_.empty() && declared_.back().depth == depth_)
        declared_.pop_back();
}

bool OpenLanguages::changesAtInnermost() const {
    if (depth_ < 2 || declared_.empty() || declared_.back().depth + 1 != depth_)
        return false;
    return declared_.back().language != (declared_.size() > 1 ? declared_[declared_.size() - 2].language : none_);
}

std::string bookLanguage(const Document& document) {
    for (const auto& [name, value] : document.meta) {
        if (equalsIgnoringCase(name, "dc:language") && !trimmed(value).empty())
            return std::string(trimmed(value));
    }
    return {};
}

std::string canonicalLanguage(std::string_view tag) {
    constexpr std::size_t longest = ULOC_FULLNAME_CAPACITY;
    if (tag.empty() || tag.size() >= longest)
        return std::string(tag);
    // ICU knows the aliases of the registry and of the older codes, as ISO 639-2's that DAISY books write.
    std::string hyphenated(tag);
    std::ranges::replace(hyphenated, '_', '-');
    std::array<char, longest> locale{};
    std::array<char, longest> canonical{};
    std::array<char, longest> written{};
    UErrorCode error = U_ZERO_ERROR;
    int32_t parsed = 0;
    uloc_forLanguageTag(hyphenated.c_str(), locale.data(), longest, &parsed, &error);
    uloc_canonicalize(locale.data(), canonical.data(), longest, &error);
    const int32_t length = uloc_toLanguageTag(canonical.data(), written.data(), longest, true, &error);
    // What is no tag at all is left as the book writes it, for the host to make of it what it can.
    if (U_FAILURE(error) || parsed != static_cast<int32_t>(tag.size()) || length <= 0)
        return std::string(tag);
    return std::string(written.data(), static_cast<std::size_t>(length));
}

std::string languageOf(const Document& document, const Text& text) {
    return canonicalLanguage(text.language ? *text.language : bookLanguage(document));
}

} // namespace ust
