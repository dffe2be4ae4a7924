/// The engine's side of the web view: turns positions into page loads and highlights, and holds the layout and the
/// reader's settings for one book. Any thread may call it. Its lock is never held while the sink or a stream is called.
#pragma once

#include "document/text_renderer.h"
#include "foundation/serializer.h"
#include "html/html_generator.h"
#include "html/page_template.h"

namespace ust {

class HTMLRenderer : public TextRenderer {
public:
    void renderSync(const Section& section, const Text& text, const TextFragment* at) override;
    void renderFragment(const Section& section, const Text& text, const TextFragment& fragment) override;
    void clearBookmarks() override;
    void renderBookmark(const Event& event, const TextFragment* fragment, unsigned uid) override;
    bool navigateByParagraph(bool forward) override;
    /// The generated page that shows the text or the fragment or, without a generator, the text's own file.
    PagePtr getManifestItem(const Text& text, const TextFragment* within) const override;
    bool showsOnSeveralPages(const Text& text) const override;

    /// Divides the book into pages and gives the layout that is then in force, which for the automatic one is another.
    /// Without a template the last one stays. The next text that is rendered loads its page.
    int setLayout(const DocumentPtr& document, BookKind book, int layout, bool screenReaderRunning,
                  std::optional<std::string_view> hostTemplate);

    /// Whether the book is shown as the pictures of its pages.
    bool isPdfMode() const { return view().pdfMode; }

    void setLayoutOption(int key, const std::string& value);
    /// Sends an option's stored value to the page again.
    void applyLayoutOption(int key);
    /// While disabled, no highlight reaches the page.
    void setEnabled(bool enabled) { enabled_ = enabled; }

    /// Gives the renderer's sink, which is `fresh` if it had none.
    std::shared_ptr<ExternalSink> ensureSink(std::shared_ptr<ExternalSink> fresh);

    /// Writes a generated page whole, or another resource as it is.
    bool writeGUID(Document& document, const std::string& guid, serializer::Writer& writer) const;

private:
    /// What a call needs of the state, taken in one piece.
    struct View {
        std::shared_ptr<ExternalSink> sink;
        /// Keeps the generator's document alive.
        DocumentPtr document;
        std::shared_ptr<HTMLGenerator> generator;
        BookKind book;
        bool pdfMode = false;

        std::string elementIdOf(const Text& text) const;
    };

    View view() const;
    void showPageOf(const View& view, const Text& text, const TextFragment* at);

    mutable std::mutex mutex_;
    View view_;
    PageSettings settings_;
    std::shared_ptr<const PageTemplate> template_ = std::make_shared<PageTemplate>();
    std::optional<std::string> currentPageGuid_;
    std::atomic<bool> enabled_ = true;
};

} // namespace ust
