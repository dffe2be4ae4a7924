#include "html/epub3_html_generator.h"

#include "foundation/log.h"
#include "html/epub3_element_writer.h"

#include <unordered_set>

namespace ust {

/// Measures the book's markup from start to end, and starts the generator's pages.
class Epub3HTMLGenerator::Paginator {
public:
    explicit Paginator(Epub3HTMLGenerator& generator) : generator_(generator) {}

    void add(const ManifestItem& source) {
        const auto dom = generator_.addSource(source);
        Epub3ElementWriter writer(generator_.document(), source, page_, generator_.markWords,
                                  PageIdsInUse::claiming(generator_.pageIds_));
        if (generator_.pages().empty() || !generator_.pageListPaging_)
            newPage(writer, 0);

        PageBreaks breaks(generator_.documentMaxSize);
        for (std::size_t index = 0; index < dom->steps.size(); ++index) {
            const HTMLDom::Step& step = dom->steps[index];
            if (!step.entering) {
                writer.leave();
                breaks.leave(*step.element);
                continue;
            }
            // A page is cut only before an element, so that none holds nothing but end tags.
            const Text* text = findLinkedText(generator_.document(), source, *step.element);
            const bool startsPrintPage = generator_.pageListPaging_ && this->startsPrintPage(text);
            if (startsPrintPage || breaks.allowsBefore(step, page_, textCount_))
                newPage(writer, index);
            breaks.enter(*step.element);
            if (text)
                generator_.placeOnPage(*text);
            if (!text || !enterDivided(writer, *step.element, *text, index))
                textCount_ += writer.enter(*step.element, text);
        }
    }

private:
    /// Shows a text longer than a page on as many as it fills, each after the first starting within its element at
    /// one of its paragraphs. False, with nothing written, for a text that fits on one.
    bool enterDivided(Epub3ElementWriter& writer, const HTMLDom::Element& element, const Text& text, std::size_t step) {
        return !generator_.isNarrated() && writer.showsParagraphs(element, text) &&
               generator_.divideText(
                   text, page_.size(), "span",
                   [&](const TextFragment& from) {
                       writer.leave();
                       newPage(writer, step, &from);
                   },
                   [&](const TextFragment* from, const TextFragment* to) {
                       textCount_ += writer.enter(element, &text, from, to);
                   });
    }

    bool hasEnoughTexts() const { return textCount_ >= PageBreaks::fewestTexts; }

    bool startsPrintPage(const Text* text) {
        const Page* page = text ? generator_.document().pageOf(*text) : nullptr;
        if (!page || page == printPage_)
            return false;
        printPage_ = page;
        return hasEnoughTexts();
    }

    void newPage(Epub3ElementWriter& writer, std::size_t step, const TextFragment* within = nullptr) {
        ustLog(LogLevel::Info, "generateHtml", "Breaking page at text node number: %zu", textCount_);
        generator_.startPageAt(step, generator_.pages().size(), within);
        page_ = Markup(Markup::Mode::Measure);
        writer.reopenElements();
        textCount_ = 0;
    }

    Epub3HTMLGenerator& generator_;
    Markup page_;
    std::size_t textCount_ = 0;
    const Page* printPage_ = nullptr;
};

/// Those with which a section begins, in the sections' order.
std::vector<const ManifestItem*> Epub3HTMLGenerator::contentDocuments() const {
    std::vector<const ManifestItem*> items;
    std::unordered_set<const ManifestItem*> seen;
    for (const Section& section : document().sections) {
        const Event* first = section.mainSeq ? section.mainSeq->find<Event>() : nullptr;
        const ManifestItem* item = first ? first->manifestItem : nullptr;
        if (item && isContentDocument(*item) && seen.insert(item).second)
            items.push_back(item);
    }
    return items;
}

HTMLDom Epub3HTMLGenerator::parseHTMLDom(const ManifestItem& source, const StreamPtr& stream) const {
    HTMLDom dom = xhtml::parseBodyDOM(source, stream, {.parseAsXml = true, .generateIds = true});
    flattenSections(dom);
    if (!pageListPaging_)
        breakHTMLDom(dom, {"h1", "h2", "h3", "section"});
    return dom;
}

void Epub3HTMLGenerator::generateHtml() {
    constexpr std::size_t shortestPageList = 6;
    pageListPaging_ = breakDocumentAtPages && document().pages.size() >= shortestPageList;
    Paginator paginator(*this);
    for (const ManifestItem* source : contentDocuments())
        paginator.add(*source);
    if (pages().empty())
        startPageAt(0, 0);
    pageIds_.finish();
}

void Epub3HTMLGenerator::writePage(std::size_t page, Markup& body) const {
    forEachStretch(page, [&](const Stretch& stretch) {
        Epub3ElementWriter writer(document(), stretch.source, body, markWords, PageIdsInUse::reading(pageIds_));
        writer.resumeAfter(stretch.before);
        for (std::size_t index = 0; index < stretch.steps.size(); ++index) {
            const HTMLDom::Step& step = stretch.steps[index];
            if (step.entering)
                writer.enter(*step.element, findLinkedText(document(), stretch.source, *step.element),
                             index == 0 ? stretch.from : nullptr,
                             index + 1 == stretch.steps.size() ? stretch.to : nullptr);
            else
                writer.leave();
        }
        writer.closeOpenElements();
    });
}

} // namespace ust
