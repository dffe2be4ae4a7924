#include "html/daisy202_fulltext_html_generator.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "html/safe_markup.h"

#include <utility>

namespace ust {
namespace {

using Element = HTMLDom::Element;
using RenderHint = HTMLGenerator::RenderHint;

class ElementWriter {
public:
    ElementWriter(const HTMLGenerator& generator, Document& document, Markup& page, unsigned firstParagraph)
        : generator_(generator), document_(document), page_(page), nextParagraph_(firstParagraph) {}

    unsigned nextParagraph() const { return nextParagraph_; }

    /// Gives the reading model's text when the step enters its element.
    const Text* write(const ManifestItem& source, const HTMLDom::Step& step) {
        const Element& element = *step.element;
        if (holdsCode(element.name))
            return nullptr;
        const std::string_view name = harmlessElementName(element.name);
        if (!step.entering) {
            writeEndTag(page_, name);
            return nullptr;
        }
        const Text* text = findLinkedText(document_, source, element);
        if (name == "img") {
            if (!writeImageTag(page_, document_, source, element))
                page_ << Escaped{element.attributes["alt"]};
        } else if (text)
            writeLinked(name, element, *text);
        else
            writePlain(name, source, element);
        return text;
    }

private:
    bool isWordSynchronised() const { return document_.type == DocumentType::TextAndAudioWordSync; }

    void writeParSync(std::string_view name) {
        if (name != "p" && name != "div" && headingLevelOf(name) == 0)
            return;
        page_.attribute("parSync", std::to_string(nextParagraph_++));
        if (isWordSynchronised())
            page_.attribute("role", "text");
    }

    void writeOwnAttributes(const Element& element, std::initializer_list<std::string_view> except) {
        writeAttributes(page_, element.name, element.attributes, "", except);
        page_ << (element.attributes.empty() ? "" : " ");
    }

    void writeLinked(std::string_view name, const Element& element, const Text& text) {
        const std::string& ownClass = element.attributes["class"];
        const RenderHint hint = generator_.renderHint(text);
        const auto mark = [&](std::string_view className) {
            page_.attribute("class", className).attribute("section", text.srcFile);
        };

        (page_ << "<" << name).attribute("id", text.srcFragment);
        if (hint == RenderHint::Note) {
            mark(ownClass.empty() ? "note_span" : "note_span " + ownClass);
        } else if (hint == RenderHint::PageNumber) {
            mark("page_span");
        } else if (isWordSynchronised() && name.starts_with('h')) {
            writeParSync(name);
        } else {
            mark(ownClass == "noteref" ? "noteref_span" : "text");
            writeParSync(name);
            writeOwnAttributes(element, {"id", "href", "class"});
        }
        page_ << ">" << Escaped{text.content};
    }

    void writePlain(std::string_view name, const ManifestItem& source, const Element& element) {
        // A DAISY text already holds the words of the elements inside it.
        const bool dropsText = document_.type == DocumentType::TextAndAudio && document_.formatIndex != Format::Epub3;
        const std::string_view text = dropsText ? std::string_view() : element.text;
        if (name == "a" && text.empty())
            return;
        page_ << "<" << name;
        writeParSync(name);
        if (name == "image")
            writeSvgPicture(page_, document_, source, element);
        writeOwnAttributes(element, {});
        page_ << ">" << Escaped{text};
    }

    const HTMLGenerator& generator_;
    Document& document_;
    Markup& page_;
    unsigned nextParagraph_;
};

} // namespace

std::vector<const ManifestItem*> Daisy202FulltextHTMLGenerator::contentDocuments() const {
    std::vector<const ManifestItem*> items;
    if (document().formatIndex == Format::Epub3) {
        for (const Section& section : document().sections) {
            if (const ManifestItem* item = document().manifest.findByHref(section.id))
                items.push_back(item);
        }
        return items;
    }
    for (const ManifestItem& item : document().manifest) {
        if (isContentDocument(item) && item.id != "nav")
            items.push_back(&item);
    }
    std::ranges::stable_partition(items, [](const ManifestItem* item) { return item->mediaType == "text/html"; });
    return items;
}

HTMLDom Daisy202FulltextHTMLGenerator::parseHTMLDom(const ManifestItem& source, const StreamPtr& stream) const {
    HTMLDom dom = xhtml::parseBodyDOM(source, stream, {});
    if (document().formatIndex != Format::Epub3)
        breakHTMLDom(dom, {"h1", "h2", "h3"});
    return dom;
}

void Daisy202FulltextHTMLGenerator::generateHtml() {
    constexpr std::size_t textsThatFillAPage = 21;
    const bool pageForEachPart = document().type == DocumentType::TextAndAudioWordSync;
    Markup discarded(Markup::Mode::Discard);
    ElementWriter writer(*this, document(), discarded, 0);
    std::size_t pageNumber = 0;
    std::size_t textCount = 0;
    // A page is added with its first element, so none is empty.
    bool pageIsOpen = false;
    const auto endPart = [&] {
        if (!pageForEachPart && textCount < textsThatFillAPage)
            return;
        ustLog(LogLevel::Info, "generateHtml", "Breaking page at text node number: %zu", textCount);
        ++pageNumber;
        textCount = 0;
        pageIsOpen = false;
    };

    for (const ManifestItem* source : contentDocuments()) {
        const auto dom = addSource(*source);
        for (std::size_t index = 0; index < dom->steps.size(); ++index) {
            const HTMLDom::Step& step = dom->steps[index];
            if (step.startsPart)
                endPart();
            if (!std::exchange(pageIsOpen, true)) {
                startPageAt(index, pageNumber);
                firstParagraphs_.push_back(writer.nextParagraph());
            }
            if (const Text* text = writer.write(*source, step)) {
                placeOnPage(*text);
                textCount += step.element->name != "img";
            }
        }
        endPart();
    }
}

void Daisy202FulltextHTMLGenerator::writePage(std::size_t page, Markup& body) const {
    ElementWriter writer(*this, document(), body, firstParagraphs_[page]);
    forEachStretch(page, [&](const Stretch& stretch) {
        for (const HTMLDom::Step& step : stretch.steps)
            writer.write(stretch.source, step);
    });
}

} // namespace ust
