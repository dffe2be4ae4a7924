/// Writes a DOCX document with its own paragraphs, lists, tables, pictures and links. A page holds about 150 top-level
/// items, prefers to begin at a heading, and never begins inside a list or a table.
#pragma once

#include "html/simple_html_generator.h"

namespace ust {

class DocxHTMLGenerator : public SimpleHTMLGenerator {
private:
    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;

    /// For each page. Null in a document without items.
    std::vector<SyncItem*> firstItems_;
};

} // namespace ust
