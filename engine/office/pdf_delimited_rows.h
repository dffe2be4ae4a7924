/// The rows of what a formula's tall delimiters enclose, as a matrix's, read in the formula's text. TeX draws a
/// formula in its order, the delimiters before and after what they enclose, a matrix row by row: each row is a line of
/// its own to the page, above and below the formula's own line.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// Of the lines of a page, in the order in which the file draws them: the lines drawn after a tall opening delimiter
/// (a bracket whose ink reaches past its box by more than half its font size, or the top of a column of Unicode's
/// pieces of one), within its height and not before it, up to its closing one, stand within the delimiters, and so
/// does the line drawn after that one, level with what they enclose, where the formula goes on; each cell of such a
/// line, set further apart from the one before than any space of a formula, is a line of its own that follows it, as
/// is each glyph of a column of cells that runs down the page. A line that begins with the opening delimiter, level
/// with the end of the line before, stands within them too. Of a column of pieces, the top reads as its bracket and
/// the others as nothing. `textlessInk` is where the ink of the page's glyphs without text stands: a bracket of a font
/// of mathematics under which such glyphs stack, each as wide as it and beginning where the ink above ends, as pdfTeX
/// gives the pieces under a tall bracket's top, is the top of a column that reaches as far down as they do.
void keepDelimitedRowsInTheirLine(std::vector<PdfLine>& lines, std::vector<platform::PdfRect> textlessInk = {});

} // namespace ust
