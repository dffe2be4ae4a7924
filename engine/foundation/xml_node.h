#pragma once

#include "foundation/attribute_list.h"
#include "foundation/xml_parser.h"

namespace ust::XML {

/// An element of a parsed document. It owns its children.
struct Node {
    /// A tree holds elements no deeper than this, so that nothing that walks it, or frees it, need fear recursion.
    /// Deeper ones are left out, their text going to the deepest that is kept, and the parse counts as cut short.
    static constexpr std::size_t deepestNesting = 200;

    std::string name;
    AttributeList attributes;
    std::vector<Node> children;
    /// The text that stood directly in this element, apart from what synthetic spans took.
    std::string text;

    /// The root; nothing when the stream cannot be read or holds no element. A tree cut short holds what was read.
    static std::optional<Node> parse(const StreamPtr& stream, Parsed* outcome = nullptr);

    /// What a lookup gives when it finds nothing, so that lookups can be chained.
    static const Node& emptyNode();
    bool isEmptyNode() const { return this == &emptyNode(); }

    /// The first child of this name.
    const Node& child(std::string_view childName) const;
};

} // namespace ust::XML
