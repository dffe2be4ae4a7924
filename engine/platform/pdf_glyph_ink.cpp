#include "platform/pdf_glyph_ink.h"

#include "platform/pdf_fonts.h"

#include <GfxFont.h>
#include <fofi/FoFiTrueType.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <goo/gmem.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace ust::platform {
namespace {

/// How many fonts are noted at most, and how many codes of all of them are noted together (a code is noted with every
/// code below it, and a font's map of characters with all its characters): a file may draw in any number of them,
/// and a font of codes of two bytes in the highest of its codes alone. Their programs are those that the file's fonts
/// keep, within their bound.
constexpr std::size_t mostFonts = PdfFonts::mostFonts;
constexpr std::size_t mostCodes = std::size_t{1} << 20;

} // namespace

struct GlyphInkReader::Fonts {
    struct Font {
        /// FreeType reads the program from these bytes, which the file's fonts keep, while the face lasts.
        std::span<const unsigned char> program;
        FT_Face face = nullptr;
        /// Of a font of one byte a code whose program is a TrueType one: the glyph that each code draws.
        std::vector<int> glyphOfCode;
        /// Whether no glyph reaches past the ascent and descent that the file gives the font.
        bool withinBoxes = false;
        /// The width of the ink of all its glyphs together, as a part of the size.
        double widestInk = 0;
        /// By code, as far as the highest code read: whether it was read, and what was found.
        struct Read {
            bool read = false;
            std::optional<GlyphInk> ink;
        };
        std::vector<Read> glyphs;
        /// Once a glyph's character is asked for: the characters of the program's map of Unicode, by the glyph each
        /// draws, the first of each glyph alone.
        std::optional<std::vector<std::pair<unsigned, char32_t>>> characters;
        /// Whether the program holds no such map, or the bound of codes cut it short: it then tells no glyph's lack of
        /// a character.
        bool charactersUntold = false;
    };

    explicit Fonts(PdfFonts& kept) : programs(kept) {}

    PdfFonts& programs;
    FT_Library library = nullptr;
    std::size_t codesNoted = 0;
    /// None where the font's program cannot be read.
    std::unordered_map<Ref, std::unique_ptr<Font>> fonts;
    /// The font asked for last: a page draws most of its glyphs in one font after another.
    Ref lastRef = Ref::INVALID();
    Font* last = nullptr;

    ~Fonts() {
        for (auto& [ref, font] : fonts) {
            if (font && font->face)
                FT_Done_Face(font->face);
        }
        if (library)
            FT_Done_FreeType(library);
    }

    Font* open(GfxFont& font) {
        const Ref id = *font.getID();
        if (id == lastRef)
            return last;
        Font* opened = find(font);
        lastRef = id;
        last = opened;
        return opened;
    }

    Font* find(GfxFont& font) {
        const Ref id = *font.getID();
        if (const auto known = fonts.find(id); known != fonts.end())
            return known->second.get();
        if (fonts.size() >= mostFonts)
            return nullptr;
        std::unique_ptr<Font>& opened = fonts[id];
        Ref embedded;
        if (font.getType() == fontType3 || !font.getEmbeddedFontID(&embedded))
            return nullptr;
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return nullptr;
        }
        const std::span<const unsigned char> program = programs.programOf(embedded);
        if (program.empty())
            return nullptr;
        auto read = std::make_unique<Font>();
        read->program = program;
        if (FT_New_Memory_Face(library, read->program.data(), static_cast<FT_Long>(read->program.size()), 0,
                               &read->face) != 0) {
            read->face = nullptr;
            return nullptr;
        }
        if (read->face->units_per_EM == 0)
            return nullptr;
        if (!font.isCIDFont() && (font.getType() == fontTrueType || font.getType() == fontTrueTypeOT)) {
            const std::unique_ptr<FoFiTrueType> trueType =
                FoFiTrueType::make(read->program.data(), static_cast<int>(read->program.size()));
            if (!trueType)
                return nullptr;
            int* map = static_cast<Gfx8BitFont&>(font).getCodeToGIDMap(trueType.get());
            if (!map)
                return nullptr;
            read->glyphOfCode.assign(map, map + 256);
            gfree(map);
        }
        // The file boxes each glyph from the font's ascent to its descent; the program's box of all its glyphs tells
        // whether any of them reaches past those by more than an accent over a capital may, as Computer Modern's
        // reach: such ink could not push two lines apart, and the glyphs' own extents across their lines are not read.
        const double em = read->face->units_per_EM;
        constexpr double accentsReach = 0.1;
        read->widestInk = static_cast<double>(read->face->bbox.xMax - read->face->bbox.xMin) / em;
        read->withinBoxes = read->face->bbox.yMax / em <= font.getAscent() + accentsReach &&
                            read->face->bbox.yMin / em >= font.getDescent() - accentsReach;
        opened = std::move(read);
        return opened.get();
    }

    /// The ink of the glyph that the code draws, read once.
    std::optional<GlyphInk> inkOf(GfxFont& gfxFont, Font& font, unsigned code);

    /// The glyph of the font's program that the code draws, or none.
    static std::optional<unsigned> glyphOf(GfxFont& gfxFont, const Font& font, unsigned code) {
        if (gfxFont.isCIDFont()) {
            // The code is the character's id, which the font maps to a glyph where it gives a map; FreeType takes the
            // id of a program keyed by ids for its glyph.
            const auto& cid = static_cast<GfxCIDFont&>(gfxFont);
            if (cid.getCIDToGID() && cid.getCIDToGIDLen() > 0) {
                if (code >= cid.getCIDToGIDLen())
                    return std::nullopt;
                return static_cast<unsigned>(cid.getCIDToGID()[code]);
            }
            return code;
        }
        if (code > 0xFF)
            return std::nullopt;
        if (!font.glyphOfCode.empty())
            return static_cast<unsigned>(font.glyphOfCode[code]);
        const char* name = static_cast<Gfx8BitFont&>(gfxFont).getCharName(static_cast<int>(code));
        if (!name)
            return std::nullopt;
        const FT_UInt glyph = FT_Get_Name_Index(font.face, name);
        if (glyph == 0)
            return std::nullopt;
        return glyph;
    }
};

GlyphInkReader::GlyphInkReader(PdfFonts& fonts) : fonts_(std::make_unique<Fonts>(fonts)) {}
GlyphInkReader::~GlyphInkReader() = default;

std::optional<std::u32string> GlyphInkReader::textOf(GfxFont& gfxFont, unsigned code) {
    Fonts::Font* font = fonts_->open(gfxFont);
    if (!font)
        return std::nullopt;
    const std::optional<unsigned> glyph = Fonts::glyphOf(gfxFont, *font, code);
    if (!glyph || *glyph == 0 || *glyph >= static_cast<unsigned>(font->face->num_glyphs))
        return std::nullopt;
    if (!font->characters) {
        // Read once for the font, as far as the bound of codes noted for all fonts allows.
        std::vector<std::pair<unsigned, char32_t>>& characters = font->characters.emplace();
        if (FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) == 0) {
            FT_UInt drawn = 0;
            for (FT_ULong character = FT_Get_First_Char(font->face, &drawn);
                 drawn != 0 && fonts_->codesNoted < mostCodes;
                 character = FT_Get_Next_Char(font->face, character, &drawn)) {
                characters.emplace_back(drawn, static_cast<char32_t>(character));
                ++fonts_->codesNoted;
            }
            font->charactersUntold = drawn != 0;
        } else {
            font->charactersUntold = true;
        }
        // By glyph, and by character within a glyph: the first character that a glyph draws stands for it.
        std::ranges::sort(characters);
    }
    const auto found = std::ranges::lower_bound(*font->characters, std::pair(*glyph, char32_t{0}));
    if (found == font->characters->end() || found->first != *glyph)
        return font->charactersUntold ? std::nullopt : std::optional(std::u32string());
    return std::u32string(1, found->second);
}

bool GlyphInkReader::tellsInk(GfxFont& font) {
    return fonts_->open(font) != nullptr;
}

std::optional<GlyphInk> GlyphInkReader::inkOf(GfxFont& gfxFont, unsigned code, double advance, double inkOverAdvance) {
    Fonts::Font* font = fonts_->open(gfxFont);
    if (!font)
        return std::nullopt;
    const std::optional<GlyphInk> ink = fonts_->inkOf(gfxFont, *font, code);
    // Of a font whose boxes hold its glyphs' ink, only how far along its line a glyph's ink reaches, as an italic
    // capital's top leans out past its advance, but where its advance is far narrower than the font's widest ink.
    if (font->withinBoxes && !(advance * inkOverAdvance < font->widestInk))
        return GlyphInk{.start = ink ? ink->start : 0, .end = ink ? ink->end : 0, .withinBox = true};
    return ink;
}

std::optional<GlyphInk> GlyphInkReader::Fonts::inkOf(GfxFont& gfxFont, Font& font, unsigned code) {
    if (code < font.glyphs.size() && font.glyphs[code].read)
        return font.glyphs[code].ink;
    std::optional<GlyphInk> ink;
    const std::optional<unsigned> glyph = glyphOf(gfxFont, font, code);
    if (glyph && *glyph < static_cast<unsigned>(font.face->num_glyphs) &&
        FT_Load_Glyph(font.face, *glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        const FT_Glyph_Metrics& metrics = font.face->glyph->metrics;
        const double em = font.face->units_per_EM;
        const auto part = [&](FT_Pos units) { return static_cast<float>(static_cast<double>(units) / em); };
        ink = GlyphInk{.top = part(metrics.horiBearingY),
                       .bottom = part(metrics.horiBearingY - metrics.height),
                       .start = part(metrics.horiBearingX),
                       .end = part(metrics.horiBearingX + metrics.width),
                       .withinBox = font.withinBoxes};
        if (metrics.height == 0)
            ink = GlyphInk{.withinBox = font.withinBoxes};
    } else if (font.withinBoxes) {
        ink = GlyphInk{.withinBox = true};
    }
    const std::size_t codes = std::size_t{code} + 1;
    if (codes > font.glyphs.size() && codes - font.glyphs.size() <= mostCodes - codesNoted) {
        codesNoted += codes - font.glyphs.size();
        font.glyphs.resize(codes);
    }
    if (code < font.glyphs.size())
        font.glyphs[code] = {true, ink};
    return ink;
}

} // namespace ust::platform
