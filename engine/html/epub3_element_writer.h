#pragma once

#include "document/document.h"
#include "html/body_dom.h"
#include "html/markup.h"
#include "html/page_ids.h"

#include <span>

namespace ust {

/// Writes the elements of one content document. Their words come from the reading model, so that they carry the ids
/// that are highlighted; links, pictures and formulas take the forms that the page script knows.
class Epub3ElementWriter {
public:
    using Element = HTMLDom::Element;

    Epub3ElementWriter(Document& document, const ManifestItem& source, Markup& page, bool markWords, PageIdsInUse ids);
    /// One whose addresses are resolved against `location`.
    Epub3ElementWriter(Document& document, const ManifestItem& source, std::string location, Markup& page,
                       bool markWords, PageIdsInUse ids)
        : document_(document), source_(source), location_(std::move(location)), page_(page), markWords_(markWords),
          ids_(ids) {}

    /// `text` is the element's in the reading model, or null. True when it counts as a text of the page. Of a text
    /// whose paragraphs the element shows, only those from `from` up to `to` are written, where null is its start and
    /// its end.
    bool enter(const Element& element, const Text* text, const TextFragment* from = nullptr,
               const TextFragment* to = nullptr);
    void leave();
    /// Whether the element, entered next, shows its text's paragraphs, which a page may then divide between them.
    bool showsParagraphs(const Element& element, const Text& text) const;

    /// A page that ends inside elements closes them, and the next one opens them again.
    void closeOpenElements();
    void reopenElements();
    /// Starts a page behind these steps.
    void resumeAfter(std::span<const HTMLDom::Step> steps);

    /// A link whose text is `text`: its empty anchor, then its words, in an element that is left open for what else the
    /// link holds, as `enter` leaves it. `holder` is written into that element's start tag.
    void writeLink(const Element& link, const Text& text, std::string_view holder = {});

private:
    enum class Vocabulary { Html, Svg, MathMl };

    struct OpenElement {
        const Element* element;
        /// Empty when it needs no end tag.
        std::string_view name;
        Vocabulary vocabulary;
        /// A link, whose text ends with it.
        bool isLink = false;
        /// The text of a drawing whose words are said for it, which follow it as a picture's do.
        const Text* spokenAs = nullptr;
    };

    bool writeSyncedElement(OpenElement& open, const Text& text, const TextFragment* from, const TextFragment* to);
    void writePlainElement(const OpenElement& open);
    bool writeMediaElement(const Element& element, const Text* text);
    void writeLinkTarget(const std::string& href, const Text& text);
    /// The manifest's href of a file named by its path from the container's root, or the path itself.
    std::string hrefOf(const std::string& location) const;
    void writeBareTag(const OpenElement& open);
    void writeClosingTag(const OpenElement& open);
    /// As the element would be opened next.
    OpenElement opening(const Element& element) const;
    OpenElement& push(const Element& element) { return open_.emplace_back(opening(element)); }

    Document& document_;
    const ManifestItem& source_;
    std::string location_;
    Markup& page_;
    bool markWords_;
    PageIdsInUse ids_;
    std::vector<OpenElement> open_;
};

} // namespace ust
