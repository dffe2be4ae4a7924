#pragma once

#include "document/document.h"

namespace ust {

/// Shows where an engine stands. Engines call it from any of their threads, and never while they hold their lock.
class TextRenderer {
public:
    virtual ~TextRenderer() = default;

    /// Marks a whole text, turning the page if need be to the one that shows `at`, the place within it where there is
    /// one.
    virtual void renderSync(const Section& section, const Text& text, const TextFragment* at) = 0;
    /// Marks a word and its sentence, turning the page if need be.
    virtual void renderFragment(const Section& section, const Text& text, const TextFragment& fragment) = 0;

    /// The page that shows the text or, where it is given, the fragment `within` of it; null when none does. A text
    /// longer than a page shows on several.
    virtual std::shared_ptr<const ManifestItem> getManifestItem(const Text& text, const TextFragment* within) const = 0;
    /// Whether the text is longer than a page, and shows on several, each of which starts at one of its paragraphs.
    virtual bool showsOnSeveralPages(const Text& text) const = 0;

    virtual void clearBookmarks() = 0;
    virtual void renderBookmark(const Event& event, const TextFragment* fragment, unsigned uid) = 0;

    /// Asks the page to step by paragraph, which only it can do for a book that is synchronised by word. False when
    /// there is no page.
    virtual bool navigateByParagraph(bool forward) = 0;
};

} // namespace ust
