#pragma once

#include "html/html_generator.h"

namespace ust {

/// Gives a book without any text a first section with an empty title and author, so that there is a text to stand on.
/// Unlike the other generators it changes the document: attach it before an engine runs. The document then owns it.
class TitlePageGenerator : public HTMLGenerator {
public:
    void detach() override {}
    PagePtr getManifestItem(const SyncItem& item) const override;

private:
    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;

    const ManifestItem* manifestItem_ = nullptr;
};

} // namespace ust
