/// A paragraph that runs on over the end of a page: where the text of a page ends, above its notes and its number, in
/// a full line or in a word cut after a hyphen, and the text of the next page begins, under its running head, at its
/// margin, the paragraph goes on there. What a page prints around its text, its number, a running head or foot and its
/// notes, stays paragraphs of its own. Any thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// Parts what each page prints around its text from the paragraphs of the text, marks the parts of paragraphs that go
/// on from the page before, and numbers the paragraphs again in the order in which they begin. The boxes of each page
/// stand in its own frame, where its lines run level across it from the left, as the passes over the page read them.
void continueOverPageBreaks(std::vector<PdfPage>& pages);

} // namespace ust
