/// The body of a content document as the generators need it: its elements, and the walk that enters and leaves each.
#pragma once

#include "loaders/xhtml.h"

#include <deque>

namespace ust {

/// Not copyable, since its steps point at its elements.
struct HTMLDom {
    struct Element {
        /// In lower case.
        std::string name;
        XML::AttributeList attributes;
        /// Up to the first child. Text after a child is a "span" of its own. White space is all spaces, but for the
        /// line breaks of preformatted text.
        std::string text;
    };

    struct Step {
        const Element* element;
        bool entering;
        /// A page may start here. The first step is such a place in any case.
        bool startsPart = false;
    };

    HTMLDom() = default;
    HTMLDom(HTMLDom&&) = default;

    std::deque<Element> elements;
    /// Balanced, even for a broken document. The body itself has none.
    std::vector<Step> steps;
};

namespace xhtml {

/// Empty when the stream cannot be read or has no body.
HTMLDom parseBodyDOM(const ManifestItem& item, const StreamPtr& stream, const Options& options);

} // namespace xhtml

/// Lifts sections that end a section up to the body, so that each can start a page. The order of the text stays.
void flattenSections(HTMLDom& dom);

/// Starts a part at each child of the body that is, or holds, an element of one of these names.
void breakHTMLDom(HTMLDom& dom, std::initializer_list<std::string_view> names);

} // namespace ust
