#include "office/pdf_overlay_marks.h"

#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ust {

using platform::PdfCharacter;
using platform::PdfWord;

namespace {

constexpr char32_t longSolidus = U'\u0338';
/// Unicode's canonical combining class of the marks drawn through their letter.
constexpr std::uint8_t overlayClass = 1;
/// How far apart, as a part of the size of the font, two places along a line may be and still be one: pdfTeX writes
/// them to a thousandth of a point.
constexpr double samePlace = 0.02;

bool isMark(char32_t code) {
    return (U_GET_GC_MASK(static_cast<UChar32>(code)) & U_GC_M_MASK) != 0;
}

/// A character's place in the page's words, in the order of drawing.
struct Place {
    std::size_t word;
    std::size_t at;
};

/// The character drawn after the one at `place` along the same line, where there is one.
std::optional<Place> nextOf(const std::vector<PdfWord>& words, Place place) {
    if (place.at + 1 < words[place.word].characters.size())
        return Place{place.word, place.at + 1};
    for (std::size_t w = place.word + 1; w < words.size(); ++w) {
        if (words[w].rotation != words[place.word].rotation)
            return std::nullopt;
        if (!words[w].characters.empty())
            return Place{w, 0};
    }
    return std::nullopt;
}

/// The character drawn before the one at `place` along the same line, where there is one.
const PdfCharacter* previousOf(const std::vector<PdfWord>& words, Place place) {
    if (place.at > 0)
        return &words[place.word].characters[place.at - 1];
    for (std::size_t w = place.word; w-- > 0;) {
        if (words[w].rotation != words[place.word].rotation)
            return nullptr;
        if (!words[w].characters.empty())
            return &words[w].characters.back();
    }
    return nullptr;
}

/// Whether the mark at `place` is drawn over the glyph at `next`, as that glyph's own: see the header.
bool strikesNext(const std::vector<PdfWord>& words, Place place, Place next) {
    const PdfCharacter& mark = words[place.word].characters[place.at];
    const PdfCharacter& glyph = words[next.word].characters[next.at];
    if (mark.continuesGlyph || glyph.continuesGlyph || isMark(glyph.code))
        return false;
    const int rotation = words[place.word].rotation;
    const double tolerance = samePlace * words[place.word].fontSize;
    const double start = startOf(mark.box, rotation);
    const double end = endOf(mark.box, rotation);
    const double glyphStart = startOf(glyph.box, rotation);
    if (mark.code == '/') {
        // A solidus that TeX lays over a relation, centred within its box.
        return mark.mathematical && glyph.mathematical &&
               u_charType(static_cast<UChar32>(glyph.code)) == U_MATH_SYMBOL && end - start > tolerance &&
               glyphStart <= start + tolerance && end <= endOf(glyph.box, rotation) + tolerance;
    }
    // Where the glyph begins, or within it, as LuaLaTeX centres the slash on a relation.
    if (u_getCombiningClass(static_cast<UChar32>(mark.code)) != overlayClass || end - start > tolerance ||
        glyphStart > start + tolerance || start > endOf(glyph.box, rotation) - tolerance)
        return false;
    // A mark with no advance drawn where its glyph ends and the next begins may be either's; a font of text draws one
    // after the glyph that it strikes.
    const PdfCharacter* before = previousOf(words, place);
    return mark.mathematical || before == nullptr || endOf(before->box, rotation) + tolerance < start;
}

/// The index just past the glyph that begins at `at`: past the further letters that it stands for.
std::size_t endOfGlyph(const std::vector<PdfCharacter>& characters, std::size_t at) {
    std::size_t end = at + 1;
    while (end < characters.size() && characters[end].continuesGlyph)
        ++end;
    return end;
}

/// The glyph that holds `glyph` struck through, or 0 where Unicode has none.
char32_t struck(char32_t glyph) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* canonical = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return 0;
    const UChar32 both = unorm2_composePair(canonical, static_cast<UChar32>(glyph), static_cast<UChar32>(longSolidus));
    return both >= 0 ? static_cast<char32_t>(both) : 0;
}

/// Makes `glyph` the glyph `both` that holds it struck through by `mark`: with the box and the ink of both, as its word
/// stood with them, and a sign of the font of mathematics that drew the mark.
void strike(PdfCharacter& glyph, const PdfCharacter& mark, char32_t both) {
    const double top = std::min(glyph.box.top + glyph.inkBelowTopPoints(), mark.box.top + mark.inkBelowTopPoints());
    const double bottom =
        std::max(glyph.box.bottom - glyph.inkAboveBottomPoints(), mark.box.bottom - mark.inkAboveBottomPoints());
    const bool inked = glyph.inked() && mark.inked();
    glyph.box = glyph.box.enclosing(mark.box);
    if (inked)
        glyph.setInk(top - glyph.box.top, glyph.box.bottom - bottom);
    glyph.code = both;
    glyph.mathematical = glyph.mathematical || mark.mathematical;
}

} // namespace

void putOverlayMarksAfterTheirGlyphs(std::vector<PdfWord>& words) {
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t at = 0; at < words[w].characters.size(); ++at) {
            const char32_t code = words[w].characters[at].code;
            if (code != '/' && (code < 0x300 || !isMark(code)))
                continue;
            const std::optional<Place> next = nextOf(words, {w, at});
            if (!next || !strikesNext(words, {w, at}, *next))
                continue;
            PdfCharacter mark = words[w].characters[at];
            if (mark.code == '/')
                mark.code = longSolidus;
            std::vector<PdfCharacter>& target = words[next->word].characters;
            const std::size_t glyph = next->at;
            const std::size_t end = endOfGlyph(target, glyph);
            const char32_t both = end == glyph + 1 && mark.code == longSolidus ? struck(target[glyph].code) : 0;
            if (both != 0)
                strike(target[glyph], mark, both);
            else
                target.insert(target.begin() + static_cast<std::ptrdiff_t>(end), mark);
            // Where the glyph is in the same word, it and what was inserted after it stand one place further on.
            words[w].characters.erase(words[w].characters.begin() + static_cast<std::ptrdiff_t>(at));
            if (next->word == w)
                at = (both != 0 ? glyph : end) - 1;
            else
                --at;
        }
    }
}

} // namespace ust
