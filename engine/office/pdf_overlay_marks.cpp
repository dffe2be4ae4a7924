#include "office/pdf_overlay_marks.h"

#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace ust {

using platform::PdfCharacter;
using platform::PdfWord;

namespace {

constexpr char32_t longSolidus = U'\u0338';
/// Unicode's canonical combining class of the marks drawn through their letter.
constexpr std::uint8_t overlayClass = 1;
/// Unicode's canonical combining class of the marks set above their letter.
constexpr std::uint8_t aboveClass = 230;
/// How far past the end of its letter, as a part of the size of the font, a font of mathematics may draw an accent
/// over it: the accent is centred on the letter's top, which slants to the right of its middle.
constexpr double accentReach = 0.15;
/// How far apart, as a part of the size of the font, two places along a line may be and still be one: pdfTeX writes
/// them to a thousandth of a point.
constexpr double samePlace = 0.02;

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
    // An accent of a font of mathematics over the letter drawn after it, as XeTeX and LuaTeX set one: drawn with no
    // advance where the letter ends, or a little past it, its ink reaching back over the letter.
    if (mark.mathematical && glyph.mathematical && u_getCombiningClass(static_cast<UChar32>(mark.code)) == aboveClass &&
        end - start <= tolerance && glyphStart < start &&
        start <= endOf(glyph.box, rotation) + accentReach * words[place.word].fontSize) {
        const PdfCharacter* before = previousOf(words, place);
        return before == nullptr || endOf(before->box, rotation) + tolerance < start;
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

constexpr char32_t mapsTo = U'\u21A6';
constexpr char32_t longMapsTo = U'\u27FC';
constexpr char32_t mapsFrom = U'\u21A4';
constexpr char32_t rightArrow = U'\u2192';
constexpr char32_t minus = U'\u2212';

/// Whether the glyph at `next` begins where the one at `place` stands, or within it.
bool beginsAt(const std::vector<PdfWord>& words, Place place, Place next) {
    const PdfCharacter& first = words[place.word].characters[place.at];
    const PdfCharacter& glyph = words[next.word].characters[next.at];
    const int rotation = words[place.word].rotation;
    const double tolerance = samePlace * words[place.word].fontSize;
    return !glyph.continuesGlyph && startOf(glyph.box, rotation) >= startOf(first.box, rotation) - tolerance &&
           startOf(glyph.box, rotation) <= endOf(first.box, rotation) + tolerance;
}

/// Where the bar of a map's tail at `place`, a glyph of no width of a font of mathematics, stands at the start of the
/// arrow that it makes a map's, as TeX draws "↦", or of the bar and the arrow that TeX joins into a long one, "⟼":
/// the last character of that arrow, and the sign that the whole reads as. Where the page draws the map mirrored, the
/// bar stands at the end of the arrow drawn after it, as "↤".
std::optional<std::pair<Place, char32_t>> mapsToArrow(const std::vector<PdfWord>& words, Place place) {
    const PdfCharacter& bar = words[place.word].characters[place.at];
    const int rotation = words[place.word].rotation;
    if (!bar.mathematical || bar.continuesGlyph ||
        endOf(bar.box, rotation) - startOf(bar.box, rotation) > samePlace * words[place.word].fontSize)
        return std::nullopt;
    const std::optional<Place> next = nextOf(words, place);
    if (!next)
        return std::nullopt;
    const PdfCharacter& after = words[next->word].characters[next->at];
    // An arrow drawn mirrored, its bar at the end where the arrow points from, as "↤".
    if (after.code == rightArrow && !after.continuesGlyph &&
        std::abs(endOf(after.box, rotation) - startOf(bar.box, rotation)) <= samePlace * words[place.word].fontSize &&
        startOf(after.box, rotation) < startOf(bar.box, rotation))
        return std::pair{*next, mapsFrom};
    if (!beginsAt(words, place, *next))
        return std::nullopt;
    const char32_t code = after.code;
    if (code == rightArrow)
        return std::pair{*next, mapsTo};
    const std::optional<Place> arrow = code == minus ? nextOf(words, *next) : std::nullopt;
    if (!arrow || words[arrow->word].characters[arrow->at].code != rightArrow || !beginsAt(words, *next, *arrow))
        return std::nullopt;
    return std::pair{*arrow, longMapsTo};
}

/// Joins each bar of a map's tail with the arrow after it into the map's sign, with the box and the ink of both.
void joinMapsToArrows(std::vector<PdfWord>& words) {
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t at = 0; at < words[w].characters.size(); ++at) {
            if (words[w].characters[at].code != mapsTo)
                continue;
            const std::optional<std::pair<Place, char32_t>> arrow = mapsToArrow(words, {w, at});
            if (!arrow)
                continue;
            const auto [last, sign] = *arrow;
            // The characters after the bar, up to the arrow's end: at most the bar of a long arrow and its head.
            std::array<Place, 2> joined{};
            std::size_t count = 0;
            for (Place next = *nextOf(words, {w, at});; next = *nextOf(words, next)) {
                joined[count++] = next;
                if (next.word == last.word && next.at == last.at)
                    break;
            }
            PdfCharacter& glyph = words[w].characters[at];
            for (std::size_t index = 0; index < count; ++index)
                strike(glyph, words[joined[index].word].characters[joined[index].at], sign);
            // The later first, so that the places of the earlier stay.
            for (std::size_t index = count; index-- > 0;) {
                std::vector<PdfCharacter>& characters = words[joined[index].word].characters;
                characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(joined[index].at));
            }
        }
    }
}

/// Whether the character is a bar that a browser draws over the base of MathML's `mover` as a glyph of its own: an
/// overline or a macron.
bool isBarGlyph(char32_t code) {
    return code == U'\u203E' || code == U'\u00AF';
}

/// As a part of the height of the boxes of the glyphs under a bar glyph, how far the bar's middle stands off theirs at
/// most: a browser centres the bar on the box of its base, which holds the spaces that it sets beside the base's
/// brackets and signs.
constexpr double barOffCentre = 0.25;

/// The glyphs that the bar glyph at `place` stands over, where it stands centred over glyphs drawn right after it on
/// a level line, above their middles, as a browser sets a bar over its base however many glyphs wide, and draws it
/// first: of the runs of them that reach from under the bar's start past its end, the one whose middle stands nearest
/// the bar's. None where no such run stands centred under it, as none does after a macron that a text sets on its
/// line before a letter.
std::vector<Place> baseUnderBar(const std::vector<PdfWord>& words, Place place) {
    const PdfCharacter& bar = words[place.word].characters[place.at];
    std::vector<Place> base;
    if (words[place.word].rotation != 0 || bar.continuesGlyph)
        return base;
    const double tolerance = samePlace * words[place.word].fontSize;
    const double middle = (bar.box.left + bar.box.right) / 2;
    const double height = (bar.box.top + bar.box.bottom) / 2;
    double left = INFINITY;
    double right = -INFINITY;
    std::size_t nearest = 0;
    double nearestOff = INFINITY;
    for (std::optional<Place> next = nextOf(words, place); next; next = nextOf(words, *next)) {
        const PdfCharacter& glyph = words[next->word].characters[next->at];
        if (glyph.continuesGlyph || isMark(glyph.code))
            continue;
        if (glyph.code == ' ' || height >= (glyph.box.top + glyph.box.bottom) / 2)
            break;
        left = std::min(left, glyph.box.left);
        right = std::max(right, glyph.box.right);
        const double bound = barOffCentre * glyph.box.height();
        const double centre = (left + right) / 2;
        if (left > bar.box.left + tolerance || centre > middle + bound)
            break;
        base.push_back(*next);
        if (right >= bar.box.right - tolerance && std::abs(centre - middle) <= std::min(bound, nearestOff)) {
            nearest = base.size();
            nearestOff = std::abs(centre - middle);
        }
    }
    base.resize(nearest);
    return base;
}

/// Reads each bar glyph over its base as a combining overline after each glyph of it, as a bar drawn as a rule reads.
void readBarGlyphsAfterTheirBases(std::vector<PdfWord>& words) {
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t at = 0; at < words[w].characters.size(); ++at) {
            if (!isBarGlyph(words[w].characters[at].code))
                continue;
            const std::vector<Place> base = baseUnderBar(words, {w, at});
            if (base.empty())
                continue;
            PdfCharacter overline = words[w].characters[at];
            overline.code = U'\u0305';
            overline.continuesGlyph = true;
            // From the last, so that each insertion leaves the places before it, and the bar's, as they were; each a
            // further letter of its glyph, of no advance at its end, as a mark that takes no room stands.
            for (auto glyph = base.rbegin(); glyph != base.rend(); ++glyph) {
                std::vector<PdfCharacter>& characters = words[glyph->word].characters;
                overline.box = characters[glyph->at].box;
                overline.box.left = overline.box.right;
                characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(endOfGlyph(characters, glyph->at)),
                                  overline);
            }
            words[w].characters.erase(words[w].characters.begin() + static_cast<std::ptrdiff_t>(at));
            --at;
        }
    }
}

} // namespace

void putOverlayMarksAfterTheirGlyphs(std::vector<PdfWord>& words) {
    // Only a solidus, a mark or a map's bar is moved or joined, and most pages hold none: one look at each character
    // tells them, where the passes below index their words anew for each.
    const bool mayHoldAny = std::ranges::any_of(words, [](const PdfWord& word) {
        return std::ranges::any_of(word.characters, [](const PdfCharacter& character) {
            return character.code == '/' || character.code >= 0x300 || isBarGlyph(character.code);
        });
    });
    if (!mayHoldAny)
        return;
    readBarGlyphsAfterTheirBases(words);
    joinMapsToArrows(words);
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
