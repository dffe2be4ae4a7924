/// The direction of the paragraphs of a PDF page, where a line alone does not tell it: a line of a right-to-left
/// paragraph that begins with English words reads from the right all the same, and a line of an English paragraph
/// that ends with a Hebrew word from the left. Made once for each page, on the thread that reads the file.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// Tells each line, of the lines in the order in which the file draws them, which way its paragraph reads where its
/// lines tell it; a line of one script reads its letters as they go whichever way its paragraph reads. A sentence's
/// stop at a line's end, not an initial's, stands at the side where its paragraph's lines end, whichever script the
/// word before it is of, as the bidirectional algorithm sets it: that tells the line and those above it in its
/// paragraph. Where no stop tells, a line that holds right-to-left letters reads from the right where it stands in a
/// column under or over a line of its paragraph that reads from the right, and shares its right edge but not its left,
/// as the lines of a paragraph set from the right do. A line of letters of one direction alone takes the direction of
/// the line beside it where a phrase of its script runs on between them and both stand in line at the side where that
/// direction begins, or, for English in a right-to-left paragraph, at either side: an English phrase over whole lines
/// of a Hebrew paragraph, or a Hebrew one in an English paragraph; so does one whose own stop tells that direction,
/// under a line that goes on with its sentence in that direction's letters, and a line of English alone inside a
/// bracket that the line above it, read from the right, leaves open or that it opens at its own right end. A justified
/// paragraph, whose lines share both ends, reads towards the side that its short last line does not stand against:
/// every line of it reads so, whichever letters it holds, but from the right where its first line holds right-to-left
/// letters alone.
void markParagraphDirections(std::vector<PdfLine>& lines);

} // namespace ust
