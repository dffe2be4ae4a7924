/// Words that a page cuts at the end of a line read whole: where a line of a paragraph ends in a hyphen after a letter
/// and the next line goes on with a lower-case letter, the two parts are one word without the hyphen; where the
/// document writes that word with a hyphen of its own elsewhere, with it. Any thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// Marks the boxes whose last word goes on in the next box of their paragraph, over the pages of one document, and
/// places their texts in their paragraphs again.
void joinCutWords(std::vector<PdfPage>& pages);

} // namespace ust
