#include "foundation/xml_node.h"

#include "foundation/xml_parser.h"

#include <algorithm>

namespace ust::XML {

std::optional<Node> Node::parse(const StreamPtr& stream, Parsed* outcome) {
    Node top;
    // Only the innermost open element gains children, so the pointers to its ancestors stay valid.
    std::vector<Node*> open{&top};
    // How deep the elements that are being left out nest, and whether any was.
    std::size_t leftOut = 0;
    bool leftOutAny = false;
    Parsed parsed = parseStream(
        stream, {
                    .onStart =
                        [&](std::string_view name, const AttributeList& attributes) {
                            if (leftOut > 0 || open.size() > deepestNesting) {
                                ++leftOut;
                                leftOutAny = true;
                                return;
                            }
                            open.push_back(&open.back()->children.emplace_back(Node{std::string(name), attributes}));
                        },
                    .onEnd =
                        [&](std::string_view) {
                            if (leftOut > 0)
                                --leftOut;
                            else
                                open.pop_back();
                        },
                    // The text of what is left out stays, in the deepest element that is kept.
                    .onCharacters = [&](std::string_view text) { open.back()->text += text; },
                });
    if (parsed == Parsed::Whole && leftOutAny)
        parsed = Parsed::Cut;
    if (outcome)
        *outcome = parsed;
    if (top.children.empty())
        return std::nullopt;
    return std::move(top.children.front());
}

const Node& Node::emptyNode() {
    static const Node empty{"__ust__XML__empty__"};
    return empty;
}

const Node& Node::child(std::string_view childName) const {
    const auto found = std::ranges::find(children, childName, &Node::name);
    return found == children.end() ? emptyNode() : *found;
}

} // namespace ust::XML
