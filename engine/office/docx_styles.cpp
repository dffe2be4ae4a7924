#include "office/docx_styles.h"

#include "document/landmarks.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/xml_node.h"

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
    return own;
}

} // namespace

WordStyles::WordStyles(const StreamPtr& part, XML::Parsed* outcome) {
    const auto root = XML::Node::parse(part, outcome);
    if (!root)
        return;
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
