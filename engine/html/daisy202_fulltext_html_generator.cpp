#include "html/daisy202_fulltext_html_generator.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "html/safe_markup.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <utility>

namespace ust {
namespace {

using Element = HTMLDom::Element;
using RenderHint = HTMLGenerator::RenderHint;

/// A DAISY text holds the words of the elements inside it, and an element of another text inside it gets none. Such a
/// note or sidebar, read in its place phrase by phrase, is shown as its own elements with their own words, so that each
/// phrase has something to light.
std::unordered_set<const Text*> findHolders(const Document& document, const ManifestItem& source, const HTMLDom& dom) {
    std::unordered_set<const Text*> holders;
    std::vector<const Text*> open;
    // Each text found makes holders of all the open ones, so those are always the outermost: so many are known.
    std::size_t knownHolders = 0;
    for (const HTMLDom::Step& step : dom.steps) {
        if (!step.entering) {
            open.pop_back();
            knownHolders = std::min(knownHolders, open.size());
            continue;
        }
        const Text* text = findLinkedText(document, source, *step.element);
        if (text) {
            std::copy_if(open.begin() + static_cast<std::ptrdiff_t>(knownHolders), open.end(),
                         std::inserter(holders, holders.end()), [](const Text* outer) { return outer; });
            knownHolders = open.size();
        }
        open.push_back(text);
    }
    return holders;
}

class ElementWriter {
public:
    ElementWriter(const HTMLGenerator& generator, Document& document, Markup& page, PageIdsInUse ids,
                  const std::unordered_set<const Text*>& holders, unsigned firstParagraph)
        : generator_(generator), document_(document), page_(page), ids_(ids), holders_(holders),
          nextParagraph_(firstParagraph) {}

    unsigned nextParagraph() const { return nextParagraph_; }

    /// Gives the reading model's text when the step enters its element.
    const Text* write(const ManifestItem& source, const HTMLDom::Step& step) {
        const Element& element = *step.element;
        if (!step.entering) {
            if (!open_.back().name.empty())
                writeEndTag(page_, open_.back().name);
            leave();
            return nullptr;
        }
        std::string_view name = writtenElementName(element.name, drawings_ > 0);
        const Text* text = name.empty() ? nullptr : findLinkedText(document_, source, element);
        // One nested too deep ends before its children, which follow it.
        const bool flattened = open_.size() >= deepestPageNesting;
        enter(flattened ? std::string_view() : name, text);
        if (name.empty())
            return nullptr;
        if (flattened)
            name = flattenedElementName(name, element.attributes);
        bool started = true;
        if (name == "img")
            writeImageTag(page_, document_, locationOf(document_, source), element);
        else if (text)
            writeLinked(name, element, *text);
        else
            started = writePlain(name, source, element);
        if (flattened && started)
            writeEndTag(page_, name);
        return text;
    }

    /// A page that starts within elements opens them again, bare, and closes them at its end.
    void resumeAfter(const ManifestItem& source, std::span<const HTMLDom::Step> steps) {
        for (const HTMLDom::Step& step : steps) {
            if (step.entering)
                enter(open_.size() < deepestPageNesting ? writtenElementName(step.element->name, drawings_ > 0)
                                                        : std::string_view(),
                      findLinkedText(document_, source, *step.element));
            else
                leave();
        }
        for (const Open& open : open_) {
            if (!open.name.empty())
                page_ << "<" << open.name << ">";
        }
    }

    void closeOpenElements() {
        for (const Open& open : std::exchange(open_, {}) | std::views::reverse) {
            if (!open.name.empty())
                writeEndTag(page_, open.name);
        }
        openHolders_ = 0;
    }

private:
    struct Open {
        std::string_view name;
        bool holdsTexts;
    };

    void enter(std::string_view name, const Text* text) {
        const bool holdsTexts = text && holders_.contains(text);
        open_.push_back({name, holdsTexts});
        openHolders_ += holdsTexts;
        drawings_ += name == "svg";
    }

    void leave() {
        openHolders_ -= open_.back().holdsTexts;
        drawings_ -= open_.back().name == "svg";
        open_.pop_back();
    }

    /// Within a holder, each element shows the words that are its own.
    bool showsOwnWords() const { return openHolders_ > 0; }

    bool isWordSynchronised() const { return document_.type == DocumentType::TextAndAudioWordSync; }

    void writeParSync(std::string_view name) {
        if (name != "p" && name != "div" && headingLevelOf(name) == 0)
            return;
        page_.attribute("parSync", std::to_string(nextParagraph_++));
        if (isWordSynchronised())
            page_.attribute("role", "text");
    }

    void writeOwnAttributes(const std::string& file, const Element& element,
                            std::initializer_list<std::string_view> except) {
        writeAttributes(page_, element.name, element.attributes, "", except, ids_.referringIn(file));
        page_ << (element.attributes.empty() ? "" : " ");
    }

    /// The element's id as the page shows it, and its other attributes.
    void writePlainAttributes(const ManifestItem& source, const Element& element) {
        if (const std::string* id = element.attributes.getAttribute("id"))
            page_.attribute("id", ids_(source.href, *id)) << " ";
        writeOwnAttributes(source.href, element, {"id"});
    }

    void writeLinked(std::string_view name, const Element& element, const Text& text) {
        const std::string& ownClass = element.attributes["class"];
        const RenderHint hint = generator_.renderHint(text);
        const auto mark = [&](std::string_view className) {
            page_.attribute("class", className).attribute("section", text.srcFile);
        };

        page_ << "<" << name;
        writeTextId(page_, ids_, text);
        if (hint == RenderHint::Note) {
            mark(ownClass.empty() ? "note_span" : "note_span " + ownClass);
        } else if (hint == RenderHint::PageNumber) {
            mark("page_span");
        } else if (isWordSynchronised() && name.starts_with('h')) {
            writeParSync(name);
        } else {
            mark(ownClass == "noteref" ? "noteref_span" : "text");
            writeParSync(name);
            writeOwnAttributes(text.srcFile, element, {"id", "href", "class"});
        }
        page_ << ">" << Escaped{showsOwnWords() ? std::string_view(element.text) : text.shownContent()};
    }

    /// False where the element is left out.
    bool writePlain(std::string_view name, const ManifestItem& source, const Element& element) {
        // A DAISY text already holds the words of the elements inside it.
        const bool dropsText =
            document_.type == DocumentType::TextAndAudio && document_.formatIndex != Format::Epub3 && !showsOwnWords();
        const std::string_view text = dropsText ? std::string_view() : element.text;
        if (name == "a" && text.empty())
            return false;
        page_ << "<" << name;
        writeParSync(name);
        if (name == "image")
            writeSvgPicture(page_, document_, locationOf(document_, source), element);
        writePlainAttributes(source, element);
        page_ << ">" << Escaped{text};
        return true;
    }

    const HTMLGenerator& generator_;
    Document& document_;
    Markup& page_;
    PageIdsInUse ids_;
    const std::unordered_set<const Text*>& holders_;
    unsigned nextParagraph_;
    std::vector<Open> open_;
    std::size_t openHolders_ = 0;
    std::size_t drawings_ = 0;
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
    // An EPUB's content is read as its loader read it, which gave each element without an id one of its own: the texts
    // that no narration points at, as in a book narrated in part, are found on the page by those ids.
    const bool readAsEpub = document().formatIndex == Format::Epub3 || document().formatIndex == Format::Epub;
    HTMLDom dom = xhtml::parseBodyDOM(source, stream, {.parseAsXml = readAsEpub, .generateIds = readAsEpub});
    if (document().formatIndex != Format::Epub3)
        breakHTMLDom(dom, {"h1", "h2", "h3"});
    return dom;
}

void Daisy202FulltextHTMLGenerator::generateHtml() {
    constexpr std::size_t textsThatFillAPage = 21;
    const bool pageForEachPart = document().type == DocumentType::TextAndAudioWordSync;
    Markup measured(Markup::Mode::Measure);
    ElementWriter writer(*this, document(), measured, PageIdsInUse::claiming(pageIds_), holders_, 0);
    std::size_t pageNumber = 0;
    std::size_t textCount = 0;
    // A page is added with its first element, so none is empty.
    bool pageIsOpen = false;
    const auto endPage = [&] {
        ustLog(LogLevel::Info, "generateHtml", "Breaking page at text node number: %zu", textCount);
        ++pageNumber;
        textCount = 0;
        pageIsOpen = false;
    };
    const auto endPart = [&] {
        if (pageForEachPart || textCount >= textsThatFillAPage)
            endPage();
    };

    for (const ManifestItem* source : contentDocuments()) {
        const auto dom = addSource(*source);
        if (document().formatIndex != Format::Epub3)
            holders_.merge(findHolders(document(), *source, *dom));
        PageBreaks breaks(documentMaxSize);
        for (std::size_t index = 0; index < dom->steps.size(); ++index) {
            const HTMLDom::Step& step = dom->steps[index];
            if (step.startsPart)
                endPart();
            if (step.entering && pageIsOpen && breaks.allowsBefore(step, measured, textCount))
                endPage();
            if (!std::exchange(pageIsOpen, true)) {
                startPageAt(index, pageNumber);
                firstParagraphs_.push_back(writer.nextParagraph());
                measured = Markup(Markup::Mode::Measure);
            }
            if (step.entering)
                breaks.enter(*step.element);
            else
                breaks.leave(*step.element);
            if (const Text* text = writer.write(*source, step)) {
                placeOnPage(*text);
                textCount += step.element->name != "img";
            }
        }
        endPart();
    }
    pageIds_.finish();
}

void Daisy202FulltextHTMLGenerator::writePage(std::size_t page, Markup& body) const {
    ElementWriter writer(*this, document(), body, PageIdsInUse::reading(pageIds_), holders_, firstParagraphs_[page]);
    forEachStretch(page, [&](const Stretch& stretch) {
        writer.resumeAfter(stretch.source, stretch.before);
        for (const HTMLDom::Step& step : stretch.steps)
            writer.write(stretch.source, step);
        writer.closeOpenElements();
    });
}

} // namespace ust
