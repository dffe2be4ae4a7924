#include "loaders/element_tree.h"

#include "foundation/text.h"

namespace ust {

std::string_view localName(std::string_view name) {
    return name.substr(name.rfind(':') + 1);
}

bool holdsCode(std::string_view element) {
    return isOneOf(localName(element), {"script", "style"});
}

void ElementTreeReader::onStart(std::string name, const XML::AttributeList& attributes) {
    // A drawing's title and description are text alone: what is within them adds only its words.
    if (label_) {
        withinLabel_.push_back(holdsCode(name));
        return;
    }
    preformatted_ += name == "pre";
    drawings_ += name == "svg";
    auto& element = dom_.elements.emplace_back(HTMLDom::Element{std::move(name), attributes});
    dom_.steps.push_back({&element, true});
    open_.push_back(&element);
    if (drawings_ > 0 && isOneOf(element.name, {"title", "desc"}))
        label_ = &element;
}

void ElementTreeReader::onEnd(std::string_view name) {
    if (!withinLabel_.empty())
        withinLabel_.pop_back();
    else if (!open_.empty() && !equalsIgnoringCase(name, "body"))
        leave();
}

void ElementTreeReader::onCharacters(std::string_view text) {
    if (dom_.elements.empty() || std::ranges::find(withinLabel_, true) != withinLabel_.end())
        return;
    HTMLDom::Element& latest = label_ ? *label_ : dom_.elements.back();
    for (const char c : text) {
        if (c != '\r')
            latest.text += isSpace(c) && (c != '\n' || preformatted_ == 0) ? ' ' : c;
    }
}

HTMLDom ElementTreeReader::finish() {
    while (!open_.empty())
        leave();
    return std::move(dom_);
}

void ElementTreeReader::leave() {
    preformatted_ -= open_.back()->name == "pre";
    drawings_ -= open_.back()->name == "svg";
    if (open_.back() == label_)
        label_ = nullptr;
    dom_.steps.push_back({open_.back(), false});
    open_.pop_back();
}

} // namespace ust
