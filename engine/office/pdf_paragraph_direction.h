/// The direction of the paragraphs of a PDF page, where a line alone does not tell it: a line of a right-to-left
/// paragraph that begins with English words reads from the right all the same. Made once for each page, on the thread
/// that reads the file.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// Marks the lines, in the order in which the file draws them, that belong to a paragraph read from the right: those
/// that hold right-to-left letters, stand in a column under or over a line that reads from the right, and share its
/// right edge but not its left, as the lines of a paragraph set from the right do.
void markRightToLeftParagraphs(std::vector<PdfLine>& lines);

} // namespace ust
