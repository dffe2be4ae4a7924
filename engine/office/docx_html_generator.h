/// Writes a DOCX document with its own paragraphs, lists, tables, pictures and links. A page holds about 150 top-level
/// items, or fewer past its size, prefers to begin at a heading, never begins inside a table, and inside a list only at
/// twice its size.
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
