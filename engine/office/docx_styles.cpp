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

DocxStyle readStyle(const XML::Node& style) {
    const std::string& name = valueOf(style.child("w:name"));
    const std::string lowerCaseName = toLower(name);
    const XML::Node& properties = style.child("w:pPr");
    return {.headingLevel = getHeadingLevel(valueOf(properties.child("w:outlineLvl")), lowerCaseName),
            .isTitle = name == "Title",
            .isTableOfContents = lowerCaseName.starts_with("toc"),
            .numId = name.starts_with("List") ? valueOf(properties.child("w:numPr").child("w:numId")) : ""};
}

} // namespace

WordStyles::WordStyles(const StreamPtr& part, XML::Parsed* outcome) {
    const auto root = XML::Node::parse(part, outcome);
    if (!root)
        return;
    for (const XML::Node& style : root->children) {
        if (const std::string& id = style.attributes["w:styleId"]; style.name == "w:style" && !id.empty())
            styles_.try_emplace(id, readStyle(style));
    }
}

const DocxStyle& WordStyles::findStyle(const std::string& styleId) const {
    static const DocxStyle plain;
    const auto found = styles_.find(styleId);
    return found == styles_.end() ? plain : found->second;
}

} // namespace ust
