/// A PDF page's text without the glyphs that the file draws again over ones it has just drawn, as a shadow, a fake
/// bold or an overprint does: each is read once. Made once for each page, on the thread that reads the file.
#pragma once

#include "platform/pdf_file.h"

namespace ust {

/// The words in the order of drawing, without the glyphs drawn again; a word left without glyphs is left out.
std::vector<platform::PdfWord> withoutRedrawn(const std::vector<platform::PdfWord>& drawn);

} // namespace ust
