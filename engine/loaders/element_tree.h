/// The elements of a content document, or of a part of it, as pages are written from them: each element, and the walk
/// that enters and leaves each. Read on one thread; once read, any thread may read it.
#pragma once

#include "foundation/attribute_list.h"

#include <deque>
#include <string>
#include <vector>

namespace ust {

/// The name without its namespace prefix.
std::string_view localName(std::string_view name);

/// Whether the element's text is a program or a style sheet. Such an element is left out whole.
bool holdsCode(std::string_view element);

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
    HTMLDom& operator=(HTMLDom&&) = default;

    std::deque<Element> elements;
    /// Balanced, even for a broken document.
    std::vector<Step> steps;
};

/// Builds the elements from the events of the stream parser, from the first element that it is given on.
class ElementTreeReader {
public:
    /// `name` in lower case.
    void onStart(std::string name, const XML::AttributeList& attributes);
    /// The body's end tag ends none of them.
    void onEnd(std::string_view name);
    /// White space after an end tag comes here too, and goes to the latest element so that words stay apart.
    /// Preformatted text keeps its line breaks, where its pages may end.
    void onCharacters(std::string_view text);
    /// Ends the elements still open.
    HTMLDom finish();

private:
    void leave();

    HTMLDom dom_;
    std::vector<const HTMLDom::Element*> open_;
    std::size_t preformatted_ = 0;
    std::size_t drawings_ = 0;
    /// The open title or description of a drawing, and whether each element open within it holds code.
    HTMLDom::Element* label_ = nullptr;
    std::vector<bool> withinLabel_;
};

} // namespace ust
