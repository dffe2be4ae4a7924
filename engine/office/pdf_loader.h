/// Loads PDF files as text books: a section for each page, a text for each paragraph, and the outline as headings. Any
/// thread may call these.
#pragma once

#include "office/pdf.h"

namespace ust {

/// Both hold for every later load.
void setPdfSettings(PdfSettings settings);
void setPdfPassword(std::string password);

/// A `PdfDocument`. Null, with the load error set, when the file cannot be opened or has no page.
DocumentPtr loadPdfDocument(const std::string& path);

} // namespace ust
