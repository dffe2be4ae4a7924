/// Writes a DOCX document with its own paragraphs, lists, tables, pictures and links. A page holds about 150 top-level
/// items, or fewer past its size, prefers to begin at a heading, never begins inside a table, and inside a list only at
/// twice its size.
#pragma once

#include "html/simple_html_generator.h"

namespace ust {

class DocxHTMLGenerator : public SimpleHTMLGenerator {
private:
    /// The bytes of a paragraph longer than a page that one of the pages it fills shows, alone.
    struct Part {
        std::size_t begin = 0;
        std::size_t end = std::string::npos;
    };

    void generateHtml() override;
    void writePage(std::size_t page, Markup& body) const override;
    /// Gives a paragraph that is longer than a page as many as it fills, each starting at one of its paragraph
    /// fragments, with `startPageAt`. False, with nothing written, for one that fits on a page.
    template <class StartPage>
    bool writeDivided(Text& text, const Markup& measured, const StartPage& startPageAt);

    /// For each page. Null in a document without items.
    std::vector<SyncItem*> firstItems_;
    /// For each page, the part of its first item that it shows where it shows only that.
    std::vector<std::optional<Part>> parts_;
};

} // namespace ust
