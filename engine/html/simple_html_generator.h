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
    std::string elementIdOf(const Text& text) const override { return pageIds_.of(text); }

protected:
    static constexpr const char* pageMediaType = "text/html+simpleGen";

    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;

    /// Adds the page "<family>/document_<number>.html".
    void startPage(const std::string& family, std::size_t number);
    /// Records that the latest page shows the item.
    void placeOnPage(const SyncItem& item);

    /// Every id that a page writes comes from here, and a text's from its file and its own id.
    PageIds pageIds_;

private:
    /// How many pages start before the text.
    std::size_t breaksBefore(const Text& text, const Text* previous, std::size_t textCount, std::size_t pageSize) const;

    std::unordered_map<const SyncItem*, std::size_t> pageOfItem_;
    std::vector<const Text*> texts_;
    /// For each page, its first place in `texts_`.
    std::vector<std::size_t> firstTexts_;
};

} // namespace ust
