#include "office/docx_styles.h"

#include "document/landmarks.h"
#include "foundation/text.h"
#include "foundation/xml_node.h"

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
    for (const XML::Node& style : root->children) {
        const std::string& id = style.attributes["w:styleId"];
        if (style.name != "w:style" || id.empty())
            continue;
        own.try_emplace(id, readStyle(style));
        if (defaultParagraphStyle_.empty() && style.attributes["w:type"] == "paragraph" &&
            isOneOf(style.attributes["w:default"], {"1", "true", "on"}))
            defaultParagraphStyle_ = id;
    }
    // A chain of styles that comes back to itself ends where it started.
    for (const auto& [id, style] : own) {
        std::optional<std::string> numId = style.numId;
        std::optional<std::string> numLevel = style.numLevel;
        std::optional<bool> hidden = style.hidden;
        std::string next = style.basedOn;
        for (std::size_t steps = 0; !next.empty() && steps < own.size(); ++steps) {
            const auto base = own.find(next);
            if (base == own.end())
                break;
            numId = numId ? numId : base->second.numId;
            numLevel = numLevel ? numLevel : base->second.numLevel;
            hidden = hidden ? hidden : base->second.hidden;
            next = base->second.basedOn;
        }
        DocxStyle resolved = style.style;
        resolved.numId = numId.value_or("");
        resolved.numLevel = numLevel.value_or("");
        resolved.hidden = hidden.value_or(false);
        styles_.try_emplace(id, std::move(resolved));
    }
}

const DocxStyle& WordStyles::findStyle(const std::string& styleId) const {
    static const DocxStyle plain;
    const auto found = styles_.find(styleId);
    return found == styles_.end() ? plain : found->second;
}

} // namespace ust
