/// Marks drawn over the glyph after them, put after it as Unicode writes them. TeX sets a negated relation as its
/// slash, a glyph of no width whose text is the combining long solidus, then the relation drawn over it; a text map
/// that follows the drawing gives the mark before the sign that it strikes. Used on the thread that reads the file.
#pragma once

#include "platform/pdf_file.h"

#include <vector>

namespace ust {

/// Moves each overlay mark (of Unicode's class of marks drawn through their letter) that the file draws with no
/// advance before the glyph that begins where it stands, or within whose box it stands, after that glyph, where the
/// glyph before it does not end there, or where a font of mathematics draws it, as pdfTeX sets a negation before its
/// relation and LuaLaTeX centres one on a relation whose negation Unicode does not compose. So does a solidus of
/// such a font drawn within the box of the sign drawn after it, as TeX overlays one on a relation it has no negated
/// glyph for. A mark that Unicode composes with its glyph becomes the glyph that holds both, as "=" and the solidus
/// are "≠"; one that it does not compose follows the glyph. TeX draws a map's arrow so too, the bar of its tail with
/// no advance and the arrow begun where it stands: the bar, read as "↦", takes in the arrow, and in the bar and the
/// arrow of a long one, as "⟼". An accent of a font of mathematics drawn with no advance where the letter drawn after
/// it ends, or a little past it, goes after that letter too, as XeTeX and LuaTeX draw an accent before the letter that
/// it stands over. The words are those of a page in the order of drawing; a word left with no characters stays,
/// empty. Linear in the page's characters.
void putOverlayMarksAfterTheirGlyphs(std::vector<platform::PdfWord>& words);

} // namespace ust
