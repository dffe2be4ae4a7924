/// How far the ink of a PDF font's glyphs reaches above and below their baseline, and along it, as the font program
/// that the file embeds draws them: the boxes that a reading gives glyphs reach from the font's ascent to its descent,
/// and as far as the advances that the file gives them, whatever each glyph draws. One reader for the fonts of one
/// file, on the thread that reads its pages.
#pragma once

#include <memory>
#include <optional>
#include <string>

class GfxFont;

namespace ust::platform {

class PdfFonts;

/// Of a glyph, in its text space: as parts of the font size, how far above the baseline its ink reaches at most and
/// how far below it at least (negative where the glyph reaches down past the baseline), and how far along the baseline
/// from the pen it begins and ends (negative where it reaches back past the pen).
struct GlyphInk {
    float top = 0;
    float bottom = 0;
    float start = 0;
    float end = 0;
    /// Whether no glyph of its font reaches past the font's ascent or descent by more than a tenth of its size, as
    /// the font's program tells of all of them at once: the glyph's box is taken for its ink across its line, and its
    /// extent along it may be untold, all four 0.
    bool withinBox = false;
};

class GlyphInkReader {
public:
    /// Reads the fonts' programs that `fonts` keeps for the file, within their bound.
    explicit GlyphInkReader(PdfFonts& fonts);
    ~GlyphInkReader();
    GlyphInkReader(const GlyphInkReader&) = delete;
    GlyphInkReader& operator=(const GlyphInkReader&) = delete;

    /// Of the glyph that `code` draws in the font: none where the file embeds no program for it, where that program
    /// cannot be read or holds no such glyph, or for a font whose glyphs the file draws itself. A glyph that draws
    /// nothing, as a space, reaches nowhere: its top and bottom are both 0.
    /// Of a font whose boxes hold the ink of its glyphs, the glyph's own extent across its line is read only where its
    /// `advance`, as a part of the font size, is less than `inkOverAdvance` times narrower than the widest ink of the
    /// font: no other glyph's ink can be far wider than its advance. Its extent along the line is told for each.
    std::optional<GlyphInk> inkOf(GfxFont& font, unsigned code, double advance, double inkOverAdvance);
    /// Whether the ink of any glyph of the font may be told.
    bool tellsInk(GfxFont& font);
    /// The character that the font's program gives the glyph that `code` draws, where the file's text map gives it
    /// none: empty where the program maps no character to it, as to a form that a producer substitutes for the
    /// letters' own, the stretch of a justified Arabic word among them; none where the program cannot be read or the
    /// glyph is the one drawn for characters that the font lacks.
    std::optional<std::u32string> textOf(GfxFont& font, unsigned code);

private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

} // namespace ust::platform
