#include "office/docx_styles.h"

#include "document/landmarks.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/xml_node.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <unordered_set>

namespace ust {
namespace {

const std::string& valueOf(const XML::Node& node) {
    return node.attributes["w:val"];
}

bool isDigitBetween(std::string_view text, char lowest, char highest) {
    return text.size() == 1 && text[0] >= lowest && text[0] <= highest;
}

int getHeadingLevel(std::string_view outlineLevel, std::string_view lowerCaseName) {
    if (isDigitBetween(outlineLevel, '0', '8'))
        return std::min(outlineLevel[0] - '0' + 1, Heading::deepestLevel);
    constexpr std::string_view numbered = "heading ";
    if (lowerCaseName.starts_with(numbered) && isDigitBetween(lowerCaseName.substr(numbered.size()), '1', '8'))
        return std::min(lowerCaseName.back() - '0', Heading::deepestLevel);
    return isOneOf(lowerCaseName, {"heading", "title"}) ? 1 : 0;
}

bool isOn(const XML::Node& element) {
    return isOneOf(valueOf(element), {"", "1", "true", "on"});
}

/// What a style says itself; what it leaves unsaid comes from the style it is based on.
struct OwnStyle {
    DocxStyle style;
    std::string basedOn;
    std::optional<std::string> numId;
    std::optional<std::string> numLevel;
    std::optional<bool> hidden;
};

OwnStyle readStyle(const XML::Node& style) {
    const std::string& name = valueOf(style.child("w:name"));
    const std::string lowerCaseName = toLower(name);
    const XML::Node& properties = style.child("w:pPr");
    OwnStyle own{.style = {.headingLevel = getHeadingLevel(valueOf(properties.child("w:outlineLvl")), lowerCaseName),
                           .isTitle = name == "Title",
                           .isTableOfContents = lowerCaseName.starts_with("toc")},
                 .basedOn = valueOf(style.child("w:basedOn"))};
    const XML::Node& numbering = properties.child("w:numPr");
    if (const XML::Node& numId = numbering.child("w:numId"); numId.attributes.getAttribute("w:val"))
        own.numId = valueOf(numId);
    if (const XML::Node& level = numbering.child("w:ilvl"); level.attributes.getAttribute("w:val"))
        own.numLevel = valueOf(level);
    for (const XML::Node& property : style.child("w:rPr").children) {
        if (isOneOf(property.name, {"w:vanish", "w:specVanish", "w:webHidden"}))
            own.hidden = own.hidden.value_or(false) || isOn(property);
    }
    own.style.languages = DocxLanguages::of(style.child("w:rPr").child("w:lang").attributes);
    return own;
}

/// Whether the letter is of a script that Word keeps the complex or the East Asian language for.
enum class Script { Latin, EastAsian, Complex };

Script scriptOf(UChar32 letter) {
    switch (u_charDirection(letter)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Script::Complex;
    default:
        break;
    }
    UErrorCode error = U_ZERO_ERROR;
    switch (uscript_getScript(letter, &error)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO:
        return Script::EastAsian;
    case USCRIPT_DEVANAGARI:
    case USCRIPT_BENGALI:
    case USCRIPT_TAMIL:
    case USCRIPT_THAI:
        return Script::Complex;
    default:
        return Script::Latin;
    }
}

} // namespace

DocxLanguages DocxLanguages::of(const XML::AttributeList& attributes) {
    return {attributes["w:val"], attributes["w:eastAsia"], attributes["w:bidi"]};
}

DocxLanguages DocxLanguages::over(const DocxLanguages& base) const {
    const auto either = [](const std::string& own, const std::string& other) { return own.empty() ? other : own; };
    return {either(latin, base.latin), either(eastAsian, base.eastAsian), either(complex, base.complex)};
}

const std::string& DocxLanguages::forText(std::string_view text, bool complexScript) const {
    if (complexScript)
        return complex;
    // The first letter decides, as the word processor gives a run of mixed letters the language of its first.
    for (std::size_t at = 0; at < text.size();) {
        UChar32 letter = 0;
        U8_NEXT(text.data(), at, text.size(), letter);
        if (letter < 0 || !u_isalpha(letter))
            continue;
        const Script script = scriptOf(letter);
        return script == Script::Complex ? complex : script == Script::EastAsian ? eastAsian : latin;
    }
    return latin;
}

WordStyles::WordStyles(const StreamPtr& part, XML::Parsed* outcome) {
    const auto root = XML::Node::parse(part, outcome);
    if (!root)
        return;
    defaultLanguages_ =
        DocxLanguages::of(root->child("w:docDefaults").child("w:rPrDefault").child("w:rPr").child("w:lang").attributes);
    std::unordered_map<std::string, OwnStyle> own;
    std::vector<const std::string*> inOrder;
    for (const XML::Node& style : root->children) {
        const std::string& id = style.attributes["w:styleId"];
        if (style.name != "w:style" || id.empty())
            continue;
        if (const auto [added, isNew] = own.try_emplace(id, readStyle(style)); isNew)
            inOrder.push_back(&added->first);
        if (defaultParagraphStyle_.empty() && style.attributes["w:type"] == "paragraph" &&
            isOneOf(style.attributes["w:default"], {"1", "true", "on"}))
            defaultParagraphStyle_ = id;
    }
    // Each style is resolved once, after those it is based on: what it leaves unsaid comes from its resolved base. A
    // chain that comes back to itself is cut where it would, in the order of the file.
    std::unordered_map<std::string, OwnStyle> resolved;
    std::unordered_set<std::string_view> walking;
    for (const std::string* first : inOrder) {
        std::vector<const std::string*> chain;
        for (const std::string* id = first; id && !resolved.contains(*id);) {
            if (!walking.insert(*id).second) {
                ustLog(LogLevel::Error, "loadDocxStyles", "A chain of styles comes back to %s, and is cut there",
                       id->c_str());
                break;
            }
            chain.push_back(id);
            const auto base = own.find(own.at(*id).basedOn);
            id = base == own.end() ? nullptr : &base->first;
        }
        const OwnStyle* base = nullptr;
        if (!chain.empty()) {
            const auto found = resolved.find(own.at(*chain.back()).basedOn);
            base = found == resolved.end() ? nullptr : &found->second;
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            OwnStyle style = own.at(**link);
            if (base) {
                style.numId = style.numId ? style.numId : base->numId;
                style.numLevel = style.numLevel ? style.numLevel : base->numLevel;
                style.hidden = style.hidden ? style.hidden : base->hidden;
                style.style.languages = style.style.languages.over(base->style.languages);
            }
            base = &resolved.try_emplace(**link, std::move(style)).first->second;
            walking.erase(**link);
        }
    }
    for (auto& [id, style] : resolved) {
        DocxStyle& kept = styles_.try_emplace(id, std::move(style.style)).first->second;
        kept.numId = style.numId.value_or("");
        kept.numLevel = style.numLevel.value_or("");
        kept.hidden = style.hidden.value_or(false);
    }
}

const DocxStyle& WordStyles::findStyle(const std::string& styleId) const {
    static const DocxStyle plain;
    const auto found = styles_.find(styleId);
    return found == styles_.end() ? plain : found->second;
}

} // namespace ust
