#include "html/body_dom.h"

#include "foundation/text.h"

#include <span>

namespace ust {
namespace {

using Steps = std::span<const HTMLDom::Step>;

class BodyReader {
public:
    void onStart(std::string_view givenName, const XML::AttributeList& attributes) {
        std::string name = toLower(givenName);
        if (name == "body" || !inBody_) {
            inBody_ = inBody_ || name == "body";
            return;
        }
        preformatted_ += name == "pre";
        const auto& element = dom_.elements.emplace_back(HTMLDom::Element{std::move(name), attributes});
        dom_.steps.push_back({&element, true});
        open_.push_back(&element);
    }

    void onEnd(std::string_view name) {
        if (!open_.empty() && !equalsIgnoringCase(name, "body"))
            leave();
    }

    /// White space after an end tag comes here too, and goes to the latest element so that words stay apart.
    /// Preformatted text keeps its line breaks, where its pages may end.
    void onCharacters(std::string_view text) {
        if (dom_.elements.empty())
            return;
        for (const char c : text) {
            if (c != '\r')
                dom_.elements.back().text += isSpace(c) && (c != '\n' || preformatted_ == 0) ? ' ' : c;
        }
    }

    HTMLDom finish() {
        while (!open_.empty())
            leave();
        return std::move(dom_);
    }

private:
    void leave() {
        preformatted_ -= open_.back()->name == "pre";
        dom_.steps.push_back({open_.back(), false});
        open_.pop_back();
    }

    HTMLDom dom_;
    std::vector<const HTMLDom::Element*> open_;
    std::size_t preformatted_ = 0;
    bool inBody_ = false;
};

/// Takes a run of siblings apart into the steps of each.
std::vector<Steps> siblingsOf(Steps steps) {
    std::vector<Steps> siblings;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        depth += steps[index].entering ? 1 : -1;
        if (depth == 0) {
            siblings.push_back(steps.subspan(start, index + 1 - start));
            start = index + 1;
        }
    }
    return siblings;
}

bool isSection(Steps element) {
    return element.front().element->name == "section";
}

/// A section is ended before the sections that it ends in, which then follow it.
void appendFlattened(std::vector<HTMLDom::Step>& flat, Steps element) {
    const auto children =
        isSection(element) ? siblingsOf(element.subspan(1, element.size() - 2)) : std::vector<Steps>();
    const auto lifted = std::find_if_not(children.rbegin(), children.rend(), isSection).base();
    flat.insert(flat.end(), element.data(), lifted == children.end() ? &element.back() : lifted->data());
    flat.push_back(element.back());
    for (const Steps section : std::span(lifted, children.end()))
        appendFlattened(flat, section);
}

} // namespace

HTMLDom xhtml::parseBodyDOM(const ManifestItem& item, const StreamPtr& stream, const Options& options) {
    BodyReader reader;
    readEvents(XML::handlersOf(reader), item, stream, options);
    return reader.finish();
}

void flattenSections(HTMLDom& dom) {
    std::vector<HTMLDom::Step> flat;
    flat.reserve(dom.steps.size());
    for (const Steps child : siblingsOf(dom.steps))
        appendFlattened(flat, child);
    dom.steps = std::move(flat);
}

void breakHTMLDom(HTMLDom& dom, std::initializer_list<std::string_view> names) {
    for (const Steps child : siblingsOf(dom.steps)) {
        if (std::ranges::any_of(child, [&](const auto& step) { return isOneOf(step.element->name, names); }))
            dom.steps[child.data() - dom.steps.data()].startsPart = true;
    }
}

} // namespace ust
