/// Words that a page cuts at the end of a line read whole: where a line of a paragraph ends in a hyphen after a letter
/// and the next line goes on with a lower-case letter, the two parts are one word without the hyphen; where the
/// document writes that word with a hyphen of its own elsewhere, or neither writes it whole nor would its language
/// break the word there, with it. Where the next line goes on with a capital, or the hyphen follows a single letter,
/// the two are one name or compound with the hyphen ("Saint-Exupéry", "X-ray"), but where the document writes it whole
/// and never with that hyphen. A line of a script written without spaces goes on with the next without one, but for one
/// of Thai or its kin whose producer breaks them only at their spaces; so does a line that ends inside a word of
/// Korean, or after a syllable of Tibetan. Any thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// Whether the box's last word is cut after a hyphen, and goes on in lower case, or in a script without case, at the
/// start of `next`.
bool continuesCutWord(const PdfBox& box, const PdfBox& next);

/// Marks the boxes whose last word goes on in the next box of their paragraph, over the pages of one document, also
/// where a paragraph runs on over a page's end, and places their texts in their paragraphs again. `language` is the tag
/// of the document's language, empty where the document names none: its hyphenation dictionary, where the system has
/// one, tells hyphens of a word's own.
void joinCutWords(std::vector<PdfPage>& pages, std::string_view language);

} // namespace ust
