#pragma once

#include "html/content_html_generator.h"

#include <unordered_set>

namespace ust {

/// Shows a narrated DAISY 2.02 or EPUB book in its own markup. The elements that the narration points at are marked so
/// that the page can highlight them, and pages are cut before headings.
class Daisy202FulltextHTMLGenerator : public ContentHTMLGenerator {
private:
    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;
    HTMLDom parseHTMLDom(const ManifestItem& source, const StreamPtr& stream) const override;

    std::vector<const ManifestItem*> contentDocuments() const;

    /// Paragraphs are numbered through the whole book.
    std::vector<unsigned> firstParagraphs_;
    /// The texts whose elements hold the elements of other texts.
    std::unordered_set<const Text*> holders_;
};

} // namespace ust
