/// The rules between a parser and the loaders, which let every piece of text belong to exactly one element:
///
/// - Text that follows an end tag is wrapped in a synthetic "span", except within "pre".
/// - A very long text within "pre" is given in pieces at its line breaks, each after the first in a synthetic "span".
/// - After each "math" element comes a span of the class "mathAlt" that carries the formula.
/// - Names in the namespaces that books are made of are spelt one way, whatever prefix a file chose (see
///   xml_namespaces.h).
/// - On request, elements without an id get one from a counter. The reading model, the pages and stored bookmarks are
///   matched by these ids, so their order must never change.
/// - Elements are reported however deep they nest, so that the text of the deepest is read. A reader keeps its own
/// stack
///   of what is open and never recurses over it; one that builds a structure of its own bounds its depth.
#pragma once

#include "foundation/attribute_list.h"
#include "foundation/xml_namespaces.h"

#include <functional>
#include <optional>

namespace ust::XML {

/// A missing handler switches off the rules for its kind of event.
struct Handlers {
    /// The attributes are the handler's to keep, so that one of many megabytes need not be copied.
    std::function<void(std::string_view name, AttributeList& attributes)> onStart;
    std::function<void(std::string_view name)> onEnd;
    /// Gets each run of text whole.
    std::function<void(std::string_view text)> onCharacters;
    /// When set, ids are generated, and start with this.
    std::optional<std::string> idPrefix;
};

/// Handlers that call a reader's own onStart, onEnd and onCharacters.
template <class Reader>
Handlers handlersOf(Reader& reader) {
    return {std::bind_front(&Reader::onStart, &reader), std::bind_front(&Reader::onEnd, &reader),
            std::bind_front(&Reader::onCharacters, &reader)};
}

class EventProcessor {
public:
    explicit EventProcessor(Handlers handlers) : handlers_(std::move(handlers)) {}

    void startElement(std::string_view writtenName, AttributeList attributes);
    void endElement(std::string_view writtenName);
    void characters(std::string_view text) { run_ += text; }
    /// Delivers the text that a broken document ended in.
    void finish() { deliverRun(); }

private:
    struct Formula {
        std::string markup;
        std::string plainText;
        std::string annotation;
        bool inAnnotation = false;
        /// Set apart from the lines of its paragraph, as a displayed formula is.
        bool displayed = false;
    };

    void deliverRun();
    void deliverPreformatted(std::string_view text);
    void deliverSpan(AttributeList attributes, std::string_view text);
    void addGeneratedId(AttributeList& attributes);

    Handlers handlers_;
    NamespaceScopes namespaces_;
    std::string run_;
    std::optional<Formula> formula_;
    unsigned nextId_ = 0;
    bool justOpened_ = false;
    bool inPre_ = false;
};

} // namespace ust::XML
