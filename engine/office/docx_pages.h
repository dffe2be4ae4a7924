/// Writes a DOCX document as HTML pages. A page is written when it is wanted, so that its pictures are not held for the
/// life of the book. Any thread may do so.
#pragma once

#include "document/document.h"

namespace ust {

/// A run of the section's top-level items: paragraphs and whole tables.
struct DocxPage {
    /// Null for a document without items.
    SyncItem* first = nullptr;
    /// The first of the next page, if there is one.
    SyncItem* end = nullptr;
};

/// At least one. A page never begins inside a list, and prefers a heading.
std::vector<DocxPage> paginateDocx(const Document& document);

/// The markup of the page's body. Sentences, and words if asked for, are wrapped in spans that carry their fragments'
/// ids. A script at the end lists the further spans of those that formatting has split.
std::string writeDocxPage(Document& document, const DocxPage& page, bool wordSpans);

} // namespace ust
