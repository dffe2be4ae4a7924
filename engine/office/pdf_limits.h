/// The limits of a big operator, such as a sum's or an integral's, read with the operator: those that a displayed
/// formula sets over and under it, or beside an integral, and the scripts beside one in a line of text. On the page
/// they stand as lines of their own, above and below the formula's line.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// The n-ary operators of Unicode, which take limits: sums, products, integrals, unions, intersections and the like.
bool isBigOperator(char32_t code);

/// Of the lines of a page, in the order in which the file draws them: each operator that has limits stacked over and
/// under it is followed by its lower limit, its upper limit and the rest of its formula's line, each a line that goes
/// on with the one before it.
void keepLimitsWithTheirOperators(std::vector<PdfLine>& lines);

/// Whether two words drawn one after the other stand beside a big operator in a line of text as its scripts, one on
/// each side of its middle, as the bounds of an integral in a sentence do: they make no line at an angle, though the
/// lower one is tucked back under the sign's slant, nor do they go on with the sign's line or with each other.
bool areScriptsOfOperator(const platform::PdfWord& sign, const platform::PdfWord& first,
                          const platform::PdfWord& second);

} // namespace ust
