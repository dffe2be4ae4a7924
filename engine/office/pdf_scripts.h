/// The upper and lower scripts of a letter in a line of a PDF page, read in one order whatever the order in which the
/// file draws them. Made with the page's lines, on the thread that reads the file.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// Of the lines of a page, in the order in which the file draws them: where a letter's lower script stands on a line
/// of its own, drawn before the upper script that begins where it begins, the upper script goes on from the letter,
/// before the lower one, as TeX draws them and its pages read "x2 i" for x with the lower script i and the upper 2. A
/// browser draws MathML's lower script first.
void readUpperScriptsFirst(std::vector<PdfLine>& lines);

} // namespace ust
