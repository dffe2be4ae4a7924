/// The limits of a big operator, such as a sum's or an integral's, read with the operator: those that a displayed
/// formula sets over and under it, or beside an integral, and the scripts beside one in a line of text. On the page
/// they stand as lines of their own, above and below the formula's line.
#pragma once

#include "office/pdf_lines.h"

namespace ust {

/// Of the lines of a page, in the order in which the file draws them: each operator that has limits stacked over and
/// under it is followed by its lower limit, its upper limit and the rest of its formula's line, each a line that goes
/// on with the one before it.
void keepLimitsWithTheirOperators(std::vector<PdfLine>& lines);

} // namespace ust
