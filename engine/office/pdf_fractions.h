/// The fractions in the lines of text of a PDF page, read in their sentences. A fraction's numerator and denominator
/// stand one over the other in smaller print, each a line of its own to the page, within the height of the line of
/// text that they are set in, wherever it breaks; a displayed formula sets them in its own size, level with the signs
/// and words of the formula's line around them, and the numerator and denominator of a fraction of fractions one size
/// smaller, each a fraction of its own.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// How large, as a part of the print of the line that they stand in, a fraction's numerator and denominator are set at
/// most: TeX sets those of a fraction in the text in its script size, seven or eight tenths of the text's, and a
/// browser those of MathML likewise.
constexpr double fractionSize = 0.85;

/// Of the lines of a page, in the order in which the file draws them: the numerator of a fraction in a line of text
/// goes on from the words before it on its line, its denominator from the numerator, and the words after it on its line
/// from the denominator; where they are fractions themselves, each line of theirs from the one before.
void keepFractionsInTheirLines(std::vector<PdfLine>& lines);

} // namespace ust
