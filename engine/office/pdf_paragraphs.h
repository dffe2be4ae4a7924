/// Where the paragraphs of a page begin, as the page parts them: after a wider gap between lines, at a first line
/// indented or after a short last line, at each item of a list, and at each row of a table and the text after it. A
/// paragraph runs on from the foot of one column to the top of the next. Any
/// thread may call it.
#pragma once

#include "office/pdf_page.h"

namespace ust {

/// For each box, whether a paragraph begins with it. The first box begins one.
std::vector<bool> paragraphStarts(const std::vector<PdfBox>& boxes);

} // namespace ust
