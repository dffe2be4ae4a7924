/// A PDF page's text without the glyphs that the file draws again over ones it has drawn before, as a shadow, a fake
/// bold, a stroke or an overprint does, glyph by glyph, line by line or a whole block after the block: each is read
/// once. Made once for each page, on the thread that reads the file.
#pragma once

#include "platform/pdf_file.h"

namespace ust {

/// Takes the glyphs drawn again out of the words, given in the order of drawing; a word left without glyphs goes.
void dropRedrawn(std::vector<platform::PdfWord>& words);

} // namespace ust
