#include "html/body_dom.h"

#include "foundation/text.h"
#include "html/safe_markup.h"

#include <span>

namespace ust {
namespace {

using Steps = std::span<const HTMLDom::Step>;

/// The body's elements.
class BodyReader {
public:
    void onStart(std::string_view givenName, const XML::AttributeList& attributes) {
        std::string name = toLower(givenName);
        if (name == "body" || !inBody_)
            inBody_ = inBody_ || name == "body";
        else
            tree_.onStart(std::move(name), attributes);
    }
    void onEnd(std::string_view name) { tree_.onEnd(name); }
    void onCharacters(std::string_view text) { tree_.onCharacters(text); }
    HTMLDom finish() { return tree_.finish(); }

private:
    ElementTreeReader tree_;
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

bool isSection(const HTMLDom::Step& step) {
    return step.element->name == "section";
}

} // namespace

HTMLDom xhtml::parseBodyDOM(const ManifestItem& item, const StreamPtr& stream, const Options& options) {
    BodyReader reader;
    readEvents(XML::handlersOf(reader), item, stream, options);
    return reader.finish();
}

/// A section is ended before the sections that it ends in, which then follow it, each flattened in turn. The walk keeps
/// its own list of the sections still to be written, so that sections may nest to any depth.
void flattenSections(HTMLDom& dom) {
    const std::vector<HTMLDom::Step>& steps = dom.steps;
    // The step that ends the element that each step enters, and the one that enters the element that each step ends.
    std::vector<std::size_t> partner(steps.size());
    std::vector<std::size_t> open;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (steps[index].entering) {
            open.push_back(index);
        } else {
            partner[index] = open.back();
            partner[open.back()] = index;
            open.pop_back();
        }
    }

    std::vector<HTMLDom::Step> flat;
    flat.reserve(steps.size());
    // The first steps of the sections still to be written, the next at the back.
    std::vector<std::size_t> lifted;
    for (std::size_t child = 0; child < steps.size(); child = partner[child] + 1) {
        lifted.push_back(child);
        while (!lifted.empty()) {
            const std::size_t start = lifted.back();
            const std::size_t end = partner[start];
            lifted.pop_back();
            // Where the sections that the element ends in begin.
            std::size_t kept = end;
            while (isSection(steps[start]) && kept > start + 1 && isSection(steps[kept - 1])) {
                kept = partner[kept - 1];
                lifted.push_back(kept);
            }
            flat.insert(flat.end(), steps.begin() + static_cast<std::ptrdiff_t>(start),
                        steps.begin() + static_cast<std::ptrdiff_t>(kept));
            flat.push_back(steps[end]);
        }
    }
    dom.steps = std::move(flat);
}

void breakHTMLDom(HTMLDom& dom, std::initializer_list<std::string_view> names) {
    for (const Steps child : siblingsOf(dom.steps)) {
        if (std::ranges::any_of(child, [&](const auto& step) { return isOneOf(step.element->name, names); }))
            dom.steps[child.data() - dom.steps.data()].startsPart = true;
    }
}

} // namespace ust
