/// Writes a book from its reading model, one small element for each text. It is also the base of the other generators
/// that a layout can choose, which use its settings and its record of the page that each item is on.
#pragma once

#include "html/html_generator.h"
#include "html/page_ids.h"

namespace ust {

/// Where pages end and what they mark. Set before the generator is attached.
struct PagingSettings {
    /// In bytes. A page ends at the first fit place beyond it.
    std::uint32_t documentMaxSize = 20 << 20;
    /// A heading starts a page only after more texts than this.
    std::uint32_t requiredNumTextNodesInDocument = 20;
    bool markWords = false;
    /// A text from another file starts a page.
    bool respectNewSourceDocument = true;
    /// An EPUB's pages follow its list of print pages.
    bool breakDocumentAtPages = true;
    /// A text for which one of these is true starts a page.
    std::vector<std::function<bool(const Text&)>> textFilters;
};

class SimpleHTMLGenerator : public HTMLGenerator, public PagingSettings {
public:
    PagePtr getManifestItem(const SyncItem& item) const override;
    PagePtr pageWithin(const Text& text, const TextFragment& fragment) const override;
    bool showsOnSeveralPages(const Text& text) const override { return pagesWithin_.contains(&text); }
    std::string elementIdOf(const Text& text) const override { return pageIds_.of(text); }
    /// Whether the text's markup may be longer than a page, with paragraphs between which pages could divide it.
    bool mayFillPages(const Text& text) const {
        constexpr std::size_t mostMarkupPerByte = 16;
        return text.content.size() * mostMarkupPerByte > documentMaxSize && text.firstChild() &&
               text.firstChild()->nextSibling();
    }
    /// Whether the book's texts may read one element several times, as a narrated book's do. Each shows the element
    /// once, under one id, and so is never divided into pages.
    bool isNarrated() const {
        return document().type == DocumentType::TextAndAudio || document().type == DocumentType::TextAndAudioWordSync;
    }

protected:
    static constexpr const char* pageMediaType = "text/html+simpleGen";

    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;

    /// Adds the page "<family>/document_<number>.html".
    void startPage(const std::string& family, std::size_t number);
    /// Records that the latest page shows the item.
    void placeOnPage(const SyncItem& item);
    /// Records that the latest page shows a text that goes on over several from the byte `from` of its content, the
    /// start of one of its paragraphs, up to where the next such page starts. The first of them starts at 0.
    void placePartOnPage(const Text& text, std::uint32_t from) {
        pagesWithin_[&text].emplace_back(from, pages().size() - 1);
    }
    /// Where a text longer than a page divides into pages: the paragraphs after its first with which a page starts, the
    /// first page holding `before` bytes ahead of it. None for a text that fits on one. `measure(paragraph, next)`
    /// gives the size of a paragraph's markup, `next` being the paragraph after it, or null.
    template <class Measure>
    std::vector<const TextFragment*> pageStartsWithin(const Text& text, std::size_t before,
                                                      const Measure& measure) const {
        // Only a text that could fill a page on its own is measured a paragraph at a time: few texts are that long.
        std::vector<const TextFragment*> starts;
        if (!mayFillPages(text))
            return starts;
        std::size_t part = 0;
        text.forEachChild<TextFragment>([&](const TextFragment& paragraph) {
            const std::size_t size = measure(paragraph, itemAs<TextFragment>(paragraph.nextSibling()));
            if (part > 0 && before + part + size > documentMaxSize) {
                starts.push_back(&paragraph);
                before = part = 0;
            }
            part += size;
        });
        return starts;
    }

    /// Divides a text that is longer than a page, the page holding `before` bytes ahead of it, into parts that each
    /// end between two of its paragraphs, which `tag` writes. `writePart(from, to)` writes the paragraphs from `from`
    /// up to `to`, where null is the text's start and end, and `startPage(from)` starts the page of each part after the
    /// first. False, with nothing done, for a text that fits on one.
    bool divideText(const Text& text, std::size_t before, std::string_view tag,
                    const std::function<void(const TextFragment& from)>& startPage,
                    const std::function<void(const TextFragment* from, const TextFragment* to)>& writePart);

    /// Every id that a page writes comes from here, and a text's from its file and its own id.
    PageIds pageIds_;

private:
    /// Writes a text that is longer than a page on as many as it fills, starting each after the first with
    /// `startNextPage`. False, with nothing written, for a text that fits on one.
    template <class Writer, class StartPage>
    bool writeDivided(Writer& writer, const Markup& measured, const Text& text, const StartPage& startNextPage);
    /// How many pages start before the text, the text before it being of `previousFile`.
    std::size_t breaksBefore(const Text& text, const std::string& previousFile, std::size_t textCount,
                             std::size_t pageSize) const;
    /// Divides into pages a group of texts that waits to be made, measuring them as made apart, and leaves it waiting.
    /// Its lines are no longer than a long paragraph, each of one paragraph, so none is divided.
    template <class Writer, class BreakBefore>
    void placeWaiting(const DeferredTexts& texts, Writer& writer, const BreakBefore& breakBefore);

    /// A text, or the paragraphs of one from `from` up to `to`, where null is its start and end: a text longer than a
    /// page shows on as many as it fills, each of which ends between two of its paragraphs. Or else the texts of a
    /// group that waited to be made as the book was divided, from its `first` up to its `last`.
    struct Part {
        const Text* text = nullptr;
        const TextFragment* from = nullptr;
        const TextFragment* to = nullptr;
        const DeferredTexts* group = nullptr;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    std::unordered_map<const SyncItem*, std::size_t> pageOfItem_;
    /// For each group that waited, the first of its texts on each page that shows it, and that page.
    std::unordered_map<const SyncItem*, std::vector<std::pair<std::uint32_t, std::size_t>>> pagesOfGroups_;
    std::vector<Part> parts_;
    /// For each page, its first place in `parts_`.
    std::vector<std::size_t> firstParts_;
    /// For each text that shows on several pages, where each of them starts in its content, and that page.
    std::unordered_map<const Text*, std::vector<std::pair<std::uint32_t, std::size_t>>> pagesWithin_;
};

} // namespace ust
