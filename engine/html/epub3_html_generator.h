#pragma once

#include "html/content_html_generator.h"

namespace ust {

/// Shows an EPUB, or a DAISY 2.02 book without narration, in its own markup. Pages follow the book's print pages, or
/// else its content documents, which are cut where they grow too large.
class Epub3HTMLGenerator : public ContentHTMLGenerator {
private:
    class Paginator;

    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;
    HTMLDom parseHTMLDom(const ManifestItem& source, const StreamPtr& stream) const override;

    std::vector<const ManifestItem*> contentDocuments() const;

    bool pageListPaging_ = false;
};

} // namespace ust
