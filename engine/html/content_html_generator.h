/// The base of the generators that write a book's own markup back out. Of a page it keeps only where it starts; the
/// content documents are parsed again when it is asked for.
#pragma once

#include "html/body_dom.h"
#include "html/simple_html_generator.h"

#include <span>

namespace ust {

class ContentHTMLGenerator : public SimpleHTMLGenerator {
protected:
    /// The stretch of one content document that lies on a page.
    struct Stretch {
        const ManifestItem& source;
        /// What the document holds before the stretch.
        std::span<const HTMLDom::Step> before;
        std::span<const HTMLDom::Step> steps;
        /// Where the page starts within the text of the element that its first step enters, and ends within that of
        /// the element that its last step enters: one of each text's paragraphs, or null for its start and its end.
        const TextFragment* from = nullptr;
        const TextFragment* to = nullptr;
    };

    virtual HTMLDom parseHTMLDom(const ManifestItem& source, const StreamPtr& stream) const = 0;

    /// Appends a content document to the book's reading order.
    std::shared_ptr<const HTMLDom> addSource(const ManifestItem& source);
    /// Starts a page at a step of the latest content document or, for a text longer than a page, within the text of
    /// the element that the step enters, at one of its paragraphs.
    void startPageAt(std::size_t step, std::size_t number, const TextFragment* within = nullptr);
    void forEachStretch(std::size_t page, const std::function<void(const Stretch&)>& visit) const;

    static bool isContentDocument(const ManifestItem& item);

private:
    struct Place {
        std::size_t source = 0;
        std::size_t step = 0;
        const TextFragment* within = nullptr;
    };

    std::shared_ptr<const HTMLDom> domOf(const ManifestItem& source) const;

    std::vector<const ManifestItem*> sources_;
    std::vector<Place> pageStarts_;

    /// The next page is mostly in the same document as the last.
    mutable std::mutex latestMutex_;
    mutable const ManifestItem* latestSource_ = nullptr;
    mutable std::shared_ptr<const HTMLDom> latestDom_;
};

/// Where a page that has reached its size may end: at the edge of a block or, within preformatted text, at a line
/// break, and not within a figure, a table's cell, a drawing or a formula, once it has a few texts or pictures past its
/// size. A page whose markup, its pictures aside, is twice its size ends before the next element that is not in a
/// drawing or a formula, so that no markup keeps a page from ending.
class PageBreaks {
public:
    /// That a page holds before it may end, unless its pictures fill it.
    static constexpr std::size_t fewestTexts = 5;

    explicit PageBreaks(std::size_t pageSize) : pageSize_(pageSize) {}

    void enter(const HTMLDom::Element& element);
    void leave(const HTMLDom::Element& element);
    /// Whether a page with `texts` texts ends before the step, which enters an element.
    bool allowsBefore(const HTMLDom::Step& step, const Markup& page, std::size_t texts) const;

private:
    std::size_t pageSize_;
    std::size_t drawings_ = 0;
    std::size_t wholes_ = 0;
    std::size_t preformatted_ = 0;
    bool followsBlock_ = false;
    bool followsLineBreak_ = false;
};

/// Pages nest a book's elements no deeper than this: a browser lays out no table or list nested much deeper, nor would
/// a reader follow one. A deeper element is written after the one that holds it, with its own words, and its children
/// after it, so that every word keeps its place in the order. A drawing or a formula that starts so deep is told in
/// its place, and the formula's words are still read.
constexpr std::size_t deepestPageNesting = xhtml::deepestNesting;

/// The element that stands for one nested too deep, of a name that nests in no other: a block, or an inline element
/// where the words on its two sides run on. Those that hold nothing of their own, and links, keep their names.
std::string_view flattenedElementName(std::string_view name, const XML::AttributeList& attributes);
/// Whether an element nested too deep shows where it stands even without words: a break, a rule, a picture or a link.
bool showsWithoutWords(std::string_view name);

/// The reading model's text for an element of a content document; null when it has none.
const Text* findLinkedText(const Document& document, const ManifestItem& source, const HTMLDom::Element& element);

/// The name against which the addresses in a content document are resolved.
std::string locationOf(const Document& document, const ManifestItem& source);

/// Writes the start tag of an "img" with its picture inside, or tells in its place that the picture is too large. Its
/// address is resolved against `location` (locationOf).
void writeImageTag(Markup& page, Document& document, const std::string& location, const HTMLDom::Element& image);

/// Writes the attribute through which an SVG "image" gets its picture.
void writeSvgPicture(Markup& page, Document& document, const std::string& location, const HTMLDom::Element& image);

/// A "br" gets none, since a browser would take it for a second break.
void writeEndTag(Markup& page, std::string_view element);

} // namespace ust
