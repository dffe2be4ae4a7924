/// The base of the page generators. Attaching one divides a document into pages; a page's body is written only when it
/// is asked for, so no more than one is in memory however large the book is.
///
/// A generator is owned by a shared pointer, is attached once, and from then on may be used by any thread that keeps
/// the document alive. It keeps what it knows to itself, since engines read the document meanwhile.
#pragma once

#include "document/document.h"
#include "html/external_sink.h"
#include "html/markup.h"

namespace ust {

using PagePtr = std::shared_ptr<const ManifestItem>;

/// The event itself if it is a text, or else the text that is shown while it plays. May be null.
const Text* textBeside(const Event& event);

void highlightSentenceAndWord(ExternalSink& sink, const TextFragment& fragment);

class HTMLGenerator : public ResourceLoader, public std::enable_shared_from_this<HTMLGenerator> {
public:
    /// Which markup a text needs.
    enum class RenderHint {
        Heading1,
        Heading2,
        Heading3,
        OtherHeading,
        PageNumber,
        Other,
        Image,
        List,
        ListItem,
        Table,
        TableRow,
        TableCell,
        Note,
    };

    /// Afterwards the document's resource manager finds the pages' bodies like files of the book. It spends the
    /// memory budget from `heldAtLoad`, what the load of a book still being opened holds, or from nothing when that is
    /// 0; past the budget it throws TooLargeForMemory and nothing of it is kept.
    void attach(Document& document, std::int64_t heldAtLoad = 0);
    virtual void detach();

    /// In reading order.
    const std::vector<PagePtr>& pages() const { return pages_; }
    /// The page's place in that list.
    std::optional<std::size_t> findPage(const std::string& href) const;
    /// What has not gone to the drain. Writing it spends what the book's memory budget has left, and past that it
    /// throws TooLargeForMemory.
    std::string pageBody(std::size_t page, Markup::Drain drain = {}) const;
    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override;

    /// The page that shows the item; null when none does.
    virtual PagePtr getManifestItem(const SyncItem& item) const = 0;
    /// The page that shows the fragment of the text, which is the text's where the text shows on one page.
    virtual PagePtr pageWithin(const Text& text, const TextFragment&) const { return getManifestItem(text); }
    /// Whether a text longer than a page shows on several.
    virtual bool showsOnSeveralPages(const Text&) const { return false; }
    RenderHint renderHint(const Text& text) const;

    /// The id under which the page shows a text.
    virtual std::string elementIdOf(const Text& text) const { return text.srcFragment(); }
    virtual void highlightFragment(ExternalSink& sink, const TextFragment& fragment) const {
        highlightSentenceAndWord(sink, fragment);
    }

protected:
    /// Decides where the pages begin, and adds them.
    virtual void generateHtml() = 0;
    virtual void writePage(std::size_t page, Markup& body) const = 0;

    Document& document() const { return *document_; }
    const PagePtr& addPage(std::string id, std::string href, std::string mediaType);

    /// The text that a heading or a page leads to. May be null.
    static const Text* textOf(const Landmark& landmark);

private:
    void addRenderHints();

    Document* document_ = nullptr;
    std::vector<PagePtr> pages_;
    std::unordered_map<std::string, std::size_t> pagesByHref_;
    /// For headings and page numbers. The other hints follow from the text itself.
    std::unordered_map<const Text*, RenderHint> landmarkHints_;
};

} // namespace ust
