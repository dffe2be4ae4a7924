#include "office/pdf_pre_base_signs.h"

#include "office/pdf_words.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ust {
namespace {

using platform::PdfCharacter;

/// As a part of the height of a glyph's box: how far before the letter given ahead of it a sign may start and still
/// be drawn after it, as rounding leaves boxes.
constexpr double touching = 0.01;

/// As a part of the height of a glyph's box: how far from the consonant of the next word a sign that ends a word ends
/// at most, to be drawn before it.
constexpr double nextToIt = 0.25;

std::int32_t syllabicCategoryOf(char32_t code) {
    return u_getIntPropertyValue(static_cast<UChar32>(code), UCHAR_INDIC_SYLLABIC_CATEGORY);
}

std::int32_t positionOf(char32_t code) {
    return u_getIntPropertyValue(static_cast<UChar32>(code), UCHAR_INDIC_POSITIONAL_CATEGORY);
}

} // namespace

bool isPreBase(char32_t code) {
    const std::int32_t position = positionOf(code);
    const std::int32_t category = syllabicCategoryOf(code);
    // Burmese's medial ra stands left of its consonant and reaches under it.
    const bool left =
        position == U_INPC_LEFT || (category == U_INSC_CONSONANT_MEDIAL &&
                                    (position == U_INPC_BOTTOM_AND_LEFT || position == U_INPC_TOP_AND_LEFT ||
                                     position == U_INPC_TOP_AND_BOTTOM_AND_LEFT));
    return left && (category == U_INSC_VOWEL_DEPENDENT || category == U_INSC_CONSONANT_MEDIAL);
}

namespace {

constexpr char32_t zeroWidthJoiner = U'\u200D';

bool isConsonant(char32_t code) {
    const std::int32_t category = syllabicCategoryOf(code);
    return category == U_INSC_CONSONANT || category == U_INSC_CONSONANT_PLACEHOLDER;
}

/// What goes on a consonant's cluster after it, before its vowel signs: a nukta, a medial that stands below, above or
/// after it, or a joiner.
bool continuesCluster(char32_t code) {
    const std::int32_t category = syllabicCategoryOf(code);
    return category == U_INSC_NUKTA || category == U_INSC_JOINER || category == U_INSC_NON_JOINER ||
           category == U_INSC_CONSONANT_SUBJOINED || (category == U_INSC_CONSONANT_MEDIAL && !isPreBase(code));
}

bool joinsConsonants(char32_t code) {
    const std::int32_t category = syllabicCategoryOf(code);
    return category == U_INSC_VIRAMA || category == U_INSC_INVISIBLE_STACKER;
}

bool standsAfterTheLetterBefore(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    if (at == 0)
        return true;
    const platform::PdfRect& before = characters[at - 1].box;
    const platform::PdfRect& box = characters[at].box;
    const double size = std::max(box.height(), before.height());
    return startOf(box, rotation) >= startOf(before, rotation) - touching * size;
}

constexpr char32_t malayalamVirama = U'\u0D4D';
constexpr char32_t malayalamRa = U'\u0D30';

/// Whether the glyph at `at` is Malayalam's form of ra after a consonant, a virama and the ra in one glyph, which is
/// drawn left of the cluster that it goes on.
bool isMalayalamPreBaseRa(const std::vector<PdfCharacter>& characters, std::size_t at) {
    return characters[at].code == malayalamVirama && !characters[at].continuesGlyph && at + 1 < characters.size() &&
           characters[at + 1].code == malayalamRa && characters[at + 1].continuesGlyph &&
           (at + 2 == characters.size() || !characters[at + 2].continuesGlyph);
}

/// Whether the virama at `at` begins a glyph of Malayalam's ya or va after a consonant, drawn after the cluster: the
/// form of ra drawn before the cluster goes on the consonants before it, as Unicode writes "ന്ത്ര്യ".
bool beginsMalayalamPostBase(const std::vector<PdfCharacter>& characters, std::size_t at) {
    return characters[at].code == malayalamVirama && !characters[at].continuesGlyph && at + 1 < characters.size() &&
           (characters[at + 1].code == U'\u0D2F' || characters[at + 1].code == U'\u0D35');
}

/// How many characters the glyph at `at` gives where it is a sign drawn before its consonant, otherwise 0: a vowel
/// sign or medial alone, Khmer's subscript ro, a coeng and the ro that it joins, or Malayalam's form of ra.
std::size_t signAt(const std::vector<PdfCharacter>& characters, std::size_t at) {
    if (characters[at].continuesGlyph)
        return 0;
    const auto glyphEnds = [&](std::size_t end) { return end >= characters.size() || !characters[end].continuesGlyph; };
    if (isPreBase(characters[at].code)) {
        // A glyph may draw the sign and a mark that goes on the same consonant, as Burmese's medial ra with the vowel
        // sign u under it.
        std::size_t end = at + 1;
        while (!glyphEnds(end) && !isConsonant(characters[end].code))
            ++end;
        if (glyphEnds(end))
            return end - at;
    }
    const bool subscriptRo = characters[at].code == U'\u17D2' && at + 1 < characters.size() &&
                             characters[at + 1].code == U'\u179A' && glyphEnds(at + 2);
    return subscriptRo || isMalayalamPreBaseRa(characters, at) ? 2 : 0;
}

/// Where the run of signs that begins at `at` ends, each standing right of the one before: a run drawn before a
/// cluster, as Burmese draws its vowel sign e left of the medial ra, which stands left of the consonant.
std::size_t endOfSigns(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    std::size_t end = at;
    while (end < characters.size()) {
        const std::size_t length = signAt(characters, end);
        if (length == 0 ||
            (end > at && !(startOf(characters[end - 1].box, rotation) < startOf(characters[end].box, rotation))))
            break;
        end += length;
    }
    return end;
}

/// Whether the consonant at `at` is the one that the signs before it, up to `at`, are drawn before: it stands right
/// of them, its glyph its own, and the first sign stands right of the letter given ahead of it, as it would not where a
/// file gives the text in its own order.
bool signsAreGivenFirst(const std::vector<PdfCharacter>& characters, std::size_t signs, std::size_t at, int rotation) {
    return signs < at && at < characters.size() && isConsonant(characters[at].code) && !characters[at].continuesGlyph &&
           startOf(characters[at - 1].box, rotation) < startOf(characters[at].box, rotation) &&
           standsAfterTheLetterBefore(characters, signs, rotation);
}

/// Where the glyph at `at` draws a sign that goes before its consonant together with that consonant's cluster, its
/// text given in the order of drawing, as a font joins Bengali's sign i to "ঠ" in one glyph: where the glyph's letters
/// of that cluster end, after which the sign is read; otherwise `at`.
std::size_t endOfClusterDrawnWithItsSign(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    if (characters[at].continuesGlyph || !isPreBase(characters[at].code) || at + 1 >= characters.size() ||
        !characters[at + 1].continuesGlyph || !isConsonant(characters[at + 1].code) ||
        !standsAfterTheLetterBefore(characters, at, rotation))
        return at;
    std::size_t end = at + 2;
    const auto inGlyph = [&](std::size_t letter) {
        return letter < characters.size() && characters[letter].continuesGlyph;
    };
    while (inGlyph(end)) {
        if (continuesCluster(characters[end].code))
            ++end;
        else if (joinsConsonants(characters[end].code) && inGlyph(end + 1) && isConsonant(characters[end + 1].code))
            end += 2;
        else
            break;
    }
    return end;
}

/// The vowel of two parts, which the file gives as the part before and the part after its cluster, or 0. Unicode
/// composes those of the Indic scripts; Khmer's have no decomposition, and are written as two signs that show alike.
/// A text map may name the part after by the whole vowel.
char32_t composed(char32_t first, char32_t second) {
    if (first == U'\u17C1') {
        if (second == U'\u17B6')
            return U'\u17C4';
        if (second == U'\u17B8')
            return U'\u17BE';
        const bool whole = second == U'\u17BE' || second == U'\u17BF' || second == U'\u17C0' || second == U'\u17C4' ||
                           second == U'\u17C5';
        return whole ? second : 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* canonical = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return 0;
    const UChar32 both = unorm2_composePair(canonical, static_cast<UChar32>(first), static_cast<UChar32>(second));
    if (both >= 0)
        return static_cast<char32_t>(both);
    UChar parts[8];
    const std::int32_t length =
        unorm2_getDecomposition(canonical, static_cast<UChar32>(second), parts, std::ssize(parts), &status);
    return U_SUCCESS(status) && length > 0 && parts[0] == first ? second : 0;
}

} // namespace

bool holdsPreBaseSignsFirst(const std::vector<PdfCharacter>& characters, int rotation) {
    for (std::size_t at = 0; at + 1 < characters.size();) {
        const std::size_t end = characters[at].code >= 0x900 ? endOfSigns(characters, at, rotation) : at;
        if (signsAreGivenFirst(characters, at, end, rotation) ||
            (characters[at].code >= 0x900 && endOfClusterDrawnWithItsSign(characters, at, rotation) != at))
            return true;
        at = std::max(end, at + 1);
    }
    return false;
}

std::size_t preBaseSignsAtTheEnd(const std::vector<PdfCharacter>& characters, const std::vector<PdfCharacter>& next,
                                 int rotation) {
    if (characters.empty() || next.empty() || characters.back().code < 0x900 || !isConsonant(next.front().code))
        return 0;
    // The run of signs that ends the word, found from its start, as a sign may be more than one character.
    std::size_t signs = characters.size();
    for (std::size_t at = 0; at < characters.size();) {
        const std::size_t end = endOfSigns(characters, at, rotation);
        signs = end == characters.size() && end > at ? at : signs;
        at = std::max(end, at + 1);
    }
    if (signs == characters.size() || !standsAfterTheLetterBefore(characters, signs, rotation))
        return 0;
    const PdfCharacter& last = characters.back();
    const PdfCharacter& consonant = next.front();
    const double size = std::max(last.box.height(), consonant.box.height());
    const bool before = startOf(last.box, rotation) < startOf(consonant.box, rotation) &&
                        std::abs(startOf(consonant.box, rotation) - endOf(last.box, rotation)) <= nextToIt * size;
    return before ? characters.size() - signs : 0;
}

void putPreBaseSignsAfterTheirClusters(std::vector<PdfCharacter>& characters, int rotation) {
    thread_local std::vector<PdfCharacter> moved;
    moved.clear();
    moved.reserve(characters.size());
    for (std::size_t at = 0; at < characters.size();) {
        // A sign drawn in one glyph with its cluster: the glyph starts with the cluster, and the sign goes on it.
        if (const std::size_t clusterEnd = endOfClusterDrawnWithItsSign(characters, at, rotation); clusterEnd != at) {
            PdfCharacter sign = characters[at];
            PdfCharacter consonant = characters[at + 1];
            std::swap(sign.continuesGlyph, consonant.continuesGlyph);
            std::swap(sign.box, consonant.box);
            moved.push_back(consonant);
            moved.insert(moved.end(), characters.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         characters.begin() + static_cast<std::ptrdiff_t>(clusterEnd));
            moved.push_back(sign);
            at = clusterEnd;
            continue;
        }
        const std::size_t signs = at;
        const std::size_t end = endOfSigns(characters, at, rotation);
        if (!signsAreGivenFirst(characters, signs, end, rotation)) {
            // A run that is not drawn before its consonant is read as it is given.
            at = std::max(end, at + 1);
            moved.insert(moved.end(), characters.begin() + static_cast<std::ptrdiff_t>(signs),
                         characters.begin() + static_cast<std::ptrdiff_t>(at));
            continue;
        }
        // Malayalam's form of ra goes on the consonants before a form of ya or va drawn after them.
        const bool raFirst = isMalayalamPreBaseRa(characters, signs);
        at = end;
        // The first letter of the sign drawn nearest the cluster, with which the part of a vowel drawn after it makes
        // the vowel.
        std::size_t nearest = end - 1;
        while (nearest > signs && characters[nearest].continuesGlyph)
            --nearest;
        // The cluster: its consonant and the glyph that it is part of, each consonant that a virama joins to it, and
        // what goes on it before its vowels.
        moved.push_back(characters[at++]);
        while (at < characters.size()) {
            const char32_t code = characters[at].code;
            // A glyph of the consonant and the part of its vowel drawn after it, as a font may join them, holds that
            // part after the sign: a vowel sign, or a mark that makes the vowel with the sign, as Sinhala's al-lakuna
            // with the sign e, which a glyph of the consonant may draw.
            const bool glyphEnds = at + 1 == characters.size() || !characters[at + 1].continuesGlyph;
            const bool vowel =
                syllabicCategoryOf(code) == U_INSC_VOWEL_DEPENDENT ||
                (characters[at].continuesGlyph && glyphEnds && composed(characters[nearest].code, code) != 0);
            if (vowel && characters[at].continuesGlyph)
                break;
            if (characters[at].continuesGlyph || continuesCluster(code)) {
                moved.push_back(characters[at++]);
            } else if (joinsConsonants(code) && at + 1 < characters.size() && isConsonant(characters[at + 1].code) &&
                       signAt(characters, at) == 0 && !(raFirst && beginsMalayalamPostBase(characters, at))) {
                // Not a subscript ro that is a glyph of its own: drawn after the consonant, it is drawn before the
                // next.
                moved.push_back(characters[at++]);
                moved.push_back(characters[at++]);
            } else {
                break;
            }
        }
        // The sign drawn nearest the cluster is read first, each with the characters of its glyph; a mark below that a
        // sign's glyph draws too is read after the vowel signs above that follow, as Unicode orders them.
        thread_local std::vector<PdfCharacter> below;
        below.clear();
        std::size_t glyphEnd = end;
        for (std::size_t sign = end; sign-- > signs;) {
            if (!characters[sign].continuesGlyph) {
                moved.push_back(characters[sign]);
                for (std::size_t mark = sign + 1; mark < glyphEnd; ++mark)
                    (positionOf(characters[mark].code) == U_INPC_BOTTOM ? below : moved).push_back(characters[mark]);
                glyphEnd = sign;
            }
        }
        while (!below.empty() && at < characters.size() && !characters[at].continuesGlyph &&
               syllabicCategoryOf(characters[at].code) == U_INSC_VOWEL_DEPENDENT &&
               positionOf(characters[at].code) == U_INPC_TOP)
            moved.push_back(characters[at++]);
        moved.insert(moved.end(), below.begin(), below.end());
    }
    characters.swap(moved);
}

namespace {

/// Bengali's ya, whose conjunct form stands after the consonant that it follows.
constexpr char32_t bengaliYa = U'\u09AF';
constexpr char32_t bengaliVirama = U'\u09CD';

/// What the glyph that holds the character at `at` gives wrongly there, if anything.
enum class Misgiven { Nothing, YaPhala, BelowBase, Stacker, Joiner };

/// Whether the letter is of a script that draws no half forms, where a glyph of a consonant and virama is the form of
/// a conjunct's second consonant: Telugu, Kannada, and Gurmukhi, whose ra, va and ha stand under the consonant before.
bool withoutHalfForms(char32_t code) {
    return (code >= 0xC00 && code <= 0xCFF) || (code >= 0xA00 && code <= 0xA7F);
}

/// As a part of the height of a glyph's box: the least advance of Kannada's ra and virama that is a reph, drawn after
/// its cluster. The form under its consonant has little advance or none.
constexpr double rephAdvance = 0.25;

/// Whether the glyph of ra and virama at `at` is Kannada's reph: its advance, which its two letters share.
bool isKannadaReph(const std::vector<PdfCharacter>& characters, std::size_t at) {
    const PdfCharacter& ra = characters[at];
    return ra.code == U'\u0CB0' && at + 1 < characters.size() &&
           characters[at + 1].box.right - ra.box.left > rephAdvance * ra.box.height();
}

/// The most vowel signs that a glyph of a consonant's form under it may be given after, as Telugu's sign u.
constexpr std::size_t mostSignsBefore = 3;

/// Whether the consonant and virama at `at` are a glyph of their own that may be the form of that consonant drawn under
/// or after the consonant before it, as Telugu, Kannada and Gurmukhi draw the second of a conjunct. A virama drawn
/// visibly is given with a joiner after it.
bool isBelowBaseGlyph(const std::vector<PdfCharacter>& characters, std::size_t at) {
    const PdfCharacter& consonant = characters[at];
    return !consonant.continuesGlyph && withoutHalfForms(consonant.code) && isConsonant(consonant.code) &&
           at + 1 < characters.size() && characters[at + 1].continuesGlyph &&
           syllabicCategoryOf(characters[at + 1].code) == U_INSC_VIRAMA &&
           (characters[at + 1].code & ~0x7Fu) == (consonant.code & ~0x7Fu) &&
           (at + 2 >= characters.size() || !characters[at + 2].continuesGlyph) && !isKannadaReph(characters, at);
}

/// Where the letters of the cluster that `characters` hold up to `end` end, after its consonant and before its vowel
/// signs, where the form of `consonant` drawn from within their last glyph or where it ends goes on it; nothing
/// otherwise. The cluster may end the word.
std::optional<std::size_t> clusterBefore(const std::vector<PdfCharacter>& characters, std::size_t end,
                                         const PdfCharacter& consonant, int rotation) {
    if (end == 0 ||
        startOf(consonant.box, rotation) > endOf(characters[end - 1].box, rotation) + touching * consonant.box.height())
        return std::nullopt;
    const auto inScript = [&](std::size_t at) { return (characters[at].code & ~0x7Fu) == (consonant.code & ~0x7Fu); };
    std::size_t cluster = end;
    while (cluster > 0 && end - cluster < mostSignsBefore && inScript(cluster - 1) &&
           syllabicCategoryOf(characters[cluster - 1].code) == U_INSC_VOWEL_DEPENDENT)
        --cluster;
    if (cluster == 0 || !inScript(cluster - 1))
        return std::nullopt;
    const std::int32_t category = syllabicCategoryOf(characters[cluster - 1].code);
    return isConsonant(characters[cluster - 1].code) || category == U_INSC_NUKTA ? std::optional(cluster)
                                                                                 : std::nullopt;
}

/// Whether the consonant and virama at `at` are such a form: see `clusterBefore`.
bool belowBaseAt(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    return isBelowBaseGlyph(characters, at) && clusterBefore(characters, at, characters[at], rotation).has_value();
}

Misgiven misgivenAt(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    const PdfCharacter& character = characters[at];
    const bool nextInGlyph = at + 1 < characters.size() && characters[at + 1].continuesGlyph;
    if (!nextInGlyph || character.code < 0x900)
        return Misgiven::Nothing;
    const char32_t next = characters[at + 1].code;
    const std::int32_t category = syllabicCategoryOf(character.code);
    if (character.code == bengaliYa && !character.continuesGlyph && next == bengaliVirama &&
        (at + 2 == characters.size() || !characters[at + 2].continuesGlyph) && at > 0 &&
        (isConsonant(characters[at - 1].code) || syllabicCategoryOf(characters[at - 1].code) == U_INSC_NUKTA))
        return Misgiven::YaPhala;
    if (belowBaseAt(characters, at, rotation))
        return Misgiven::BelowBase;
    if (category == U_INSC_INVISIBLE_STACKER && !isConsonant(next))
        return Misgiven::Stacker;
    if (category == U_INSC_JOINER && character.continuesGlyph && syllabicCategoryOf(next) == U_INSC_VIRAMA)
        return Misgiven::Joiner;
    return Misgiven::Nothing;
}

constexpr char32_t khmerCoeng = U'\u17D2';

/// Where the characters at `at` are a Khmer subscript, a coeng and its consonant, or a consonant shifter, that the
/// glyphs give after a vowel sign drawn after its consonant, as they are drawn back over it: where that run of vowel
/// signs begins, before which Unicode writes them; otherwise `at`.
std::size_t khmerVowelsBefore(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    const char32_t code = characters[at].code;
    const bool subscript = code == khmerCoeng && at + 1 < characters.size() && isConsonant(characters[at + 1].code);
    if ((!subscript && code != U'\u17C9' && code != U'\u17CA') || at == 0)
        return at;
    // Drawn back under or over the glyph before, without an advance of its own, not before the consonant after it,
    // as a subscript ro is.
    const platform::PdfRect& before = characters[at - 1].box;
    const platform::PdfRect& sign = characters[at].box;
    const double size = std::max(before.height(), sign.height());
    if (startOf(sign, rotation) > endOf(before, rotation) + touching * size ||
        endOf(sign, rotation) - startOf(sign, rotation) > touching * size)
        return at;
    std::size_t vowels = at;
    while (vowels > 0 && characters[vowels - 1].code >= 0x1780 && characters[vowels - 1].code <= 0x17FF &&
           syllabicCategoryOf(characters[vowels - 1].code) == U_INSC_VOWEL_DEPENDENT &&
           !isPreBase(characters[vowels - 1].code))
        --vowels;
    return vowels < at && vowels > 0 && isConsonant(characters[vowels - 1].code) ? vowels : at;
}

constexpr char32_t laoNiggahita = U'\u0ECD';

/// Whether the characters at `at` are a Lao tone mark given before the niggahita over the same consonant: Lao writes
/// the niggahita, a vowel sign above, before the tone mark that stands over it, but the tone mark before the sign am,
/// the niggahita and aa of one vowel, which a text map may give apart.
bool laoToneBeforeNiggahita(const std::vector<PdfCharacter>& characters, std::size_t at) {
    const char32_t code = characters[at].code;
    return code >= U'\u0EC8' && code <= U'\u0ECB' && at + 1 < characters.size() &&
           characters[at + 1].code == laoNiggahita &&
           (at + 2 == characters.size() || characters[at + 2].code != U'\u0EB2');
}

} // namespace

bool holdsGlyphTextsToMend(const std::vector<PdfCharacter>& characters, int rotation) {
    for (std::size_t at = 0; at < characters.size(); ++at)
        if (misgivenAt(characters, at, rotation) != Misgiven::Nothing ||
            khmerVowelsBefore(characters, at, rotation) != at || laoToneBeforeNiggahita(characters, at))
            return true;
    return false;
}

void mendGlyphTexts(std::vector<PdfCharacter>& characters, int rotation) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        switch (misgivenAt(characters, at, rotation)) {
        case Misgiven::YaPhala: {
            PdfCharacter ya = characters[at];
            PdfCharacter virama = characters[at + 1];
            std::swap(ya.continuesGlyph, virama.continuesGlyph);
            characters[kept++] = virama;
            characters[kept++] = ya;
            ++at;
            break;
        }
        case Misgiven::BelowBase: {
            // Read before the vowel signs given ahead of it, which the characters kept end with.
            std::size_t signs = 0;
            while (signs < kept && signs < mostSignsBefore &&
                   syllabicCategoryOf(characters[kept - 1 - signs].code) == U_INSC_VOWEL_DEPENDENT)
                ++signs;
            PdfCharacter consonant = characters[at];
            PdfCharacter virama = characters[at + 1];
            std::swap(consonant.continuesGlyph, virama.continuesGlyph);
            std::move_backward(characters.begin() + static_cast<std::ptrdiff_t>(kept - signs),
                               characters.begin() + static_cast<std::ptrdiff_t>(kept),
                               characters.begin() + static_cast<std::ptrdiff_t>(kept + 2));
            characters[kept - signs] = virama;
            characters[kept - signs + 1] = consonant;
            kept += 2;
            ++at;
            break;
        }
        case Misgiven::Stacker:
            // The glyph begins with the letter after it.
            characters[at + 1].continuesGlyph = characters[at].continuesGlyph;
            break;
        case Misgiven::Joiner:
            break;
        case Misgiven::Nothing:
            characters[kept++] = characters[at];
            break;
        }
    }
    characters.resize(kept);
    for (std::size_t at = 1; at < characters.size(); ++at) {
        const std::size_t vowels = khmerVowelsBefore(characters, at, rotation);
        if (vowels == at)
            continue;
        const std::size_t length = characters[at].code == khmerCoeng ? 2 : 1;
        // The glyph that drew the vowel signs, as a consonant's with its vowel sign aa, goes on with the subscript.
        const bool continued = characters[vowels].continuesGlyph;
        characters[vowels].continuesGlyph = characters[at].continuesGlyph;
        characters[at].continuesGlyph = continued;
        std::rotate(characters.begin() + static_cast<std::ptrdiff_t>(vowels),
                    characters.begin() + static_cast<std::ptrdiff_t>(at),
                    characters.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length - 1;
    }
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (!laoToneBeforeNiggahita(characters, at))
            continue;
        // Where both are of one glyph, it begins where it began.
        std::swap(characters[at].continuesGlyph, characters[at + 1].continuesGlyph);
        std::swap(characters[at], characters[at + 1]);
        ++at;
    }
}

void composeVowelParts(std::vector<PdfCharacter>& characters) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char32_t code = characters[at].code;
        const char32_t both = kept > 0 && code >= 0x900 && isPreBase(characters[kept - 1].code)
                                  ? composed(characters[kept - 1].code, code)
                                  : 0;
        if (both) {
            PdfCharacter& first = characters[kept - 1];
            first.box = first.box.enclosing(characters[at].box);
            first.code = both;
            continue;
        }
        characters[kept++] = characters[at];
    }
    characters.resize(kept);
}

namespace {

/// The most characters of a cluster that a reph is looked for on, past which a run of letters joined by viramas is no
/// cluster of a written word.
constexpr std::size_t longestCluster = 16;

/// How many characters the glyph at `at` gives where it is a reph, otherwise 0: ra and the virama of its script, or
/// Malayalam's dot reph, alone in a glyph with no advance.
std::size_t rephAt(const std::vector<PdfCharacter>& characters, std::size_t at) {
    const PdfCharacter& first = characters[at];
    if (first.continuesGlyph || first.code < 0x900)
        return 0;
    const auto glyphEnds = [&](std::size_t end) { return end >= characters.size() || !characters[end].continuesGlyph; };
    std::size_t length = 0;
    if (syllabicCategoryOf(first.code) == U_INSC_CONSONANT_PRECEDING_REPHA && glyphEnds(at + 1)) {
        length = 1;
    } else {
        static constexpr char32_t ras[] = {U'\u0930', U'\u09B0', U'\u09F0', U'\u0AB0', U'\u0B30', U'\u0CB0', U'\u0D30'};
        const bool ra = std::ranges::find(ras, first.code) != std::end(ras);
        length = ra && at + 1 < characters.size() && characters[at + 1].continuesGlyph &&
                         syllabicCategoryOf(characters[at + 1].code) == U_INSC_VIRAMA &&
                         (characters[at + 1].code & ~0x7Fu) == (first.code & ~0x7Fu) && glyphEnds(at + 2)
                     ? 2
                     : 0;
    }
    // Ra and virama before a joiner are the half form of ra, as Devanagari's eyelash ra, drawn where they stand.
    if (at + length < characters.size() && characters[at + length].code == zeroWidthJoiner)
        return 0;
    // Kannada's reph is drawn after its cluster with an advance of its own, and its form under a consonant with little.
    const double size = first.box.height();
    return length > 0 && (first.box.width() <= touching * size || (length == 2 && isKannadaReph(characters, at)))
               ? length
               : 0;
}

/// Where the consonant cluster that ends at `end` begins, in the script of `script`: its consonant, each one that a
/// virama joins to it, and the nukta, medials and signs that follow; `end` where it ends in no consonant.
std::size_t clusterStart(const std::vector<PdfCharacter>& characters, std::size_t end, char32_t script) {
    const auto inScript = [&](std::size_t at) { return (characters[at].code & ~0x7Fu) == (script & ~0x7Fu); };
    const std::size_t limit = end > longestCluster ? end - longestCluster : 0;
    std::size_t at = end;
    while (at > limit && inScript(at - 1) && !isConsonant(characters[at - 1].code)) {
        const std::int32_t category = syllabicCategoryOf(characters[at - 1].code);
        if (category == U_INSC_VIRAMA || category == U_INSC_INVISIBLE_STACKER || category == U_INSC_OTHER)
            return end;
        --at;
    }
    if (at == limit || !inScript(at - 1))
        return end;
    --at;
    // Back over each consonant, and its nukta, that a virama joins to the one after it.
    for (;;) {
        std::size_t before = at;
        if (before > limit && inScript(before - 1) && joinsConsonants(characters[before - 1].code))
            --before;
        else
            break;
        while (before > limit && inScript(before - 1) &&
               syllabicCategoryOf(characters[before - 1].code) == U_INSC_NUKTA)
            --before;
        if (before == limit || !inScript(before - 1) || !isConsonant(characters[before - 1].code))
            break;
        at = before - 1;
    }
    return characters[at].continuesGlyph ? end : at;
}

/// Whether the reph at `at`, given after `characters[start, at)`, is drawn on them: where it starts lies within them.
bool drawnOn(const std::vector<PdfCharacter>& characters, std::size_t start, std::size_t at, const PdfCharacter& reph,
             int rotation) {
    if (start >= at)
        return false;
    double from = startOf(characters[start].box, rotation);
    double to = endOf(characters[start].box, rotation);
    for (std::size_t letter = start + 1; letter < at; ++letter) {
        from = std::min(from, startOf(characters[letter].box, rotation));
        to = std::max(to, endOf(characters[letter].box, rotation));
    }
    const double where = startOf(reph.box, rotation);
    const double size = reph.box.height();
    return where >= from - touching * size && where <= to + touching * size;
}

/// Where the cluster that the reph at `at` is drawn on begins, or `at` where it is drawn on none given before it.
std::size_t rephedCluster(const std::vector<PdfCharacter>& characters, std::size_t at, int rotation) {
    if (at == 0 || rephAt(characters, at) == 0)
        return at;
    const std::size_t start = clusterStart(characters, at, characters[at].code);
    return start < at && drawnOn(characters, start, at, characters[at], rotation) ? start : at;
}

} // namespace

std::size_t belowBaseFormAtTheStart(const std::vector<PdfCharacter>& characters, const std::vector<PdfCharacter>& next,
                                    int rotation) {
    if (characters.empty() || next.size() < 2 || !isBelowBaseGlyph(next, 0) ||
        startOf(next.front().box, rotation) <
            startOf(characters.front().box, rotation) - touching * next.front().box.height())
        return 0;
    return clusterBefore(characters, characters.size(), next.front(), rotation) ? 2 : 0;
}

std::size_t joinerAtTheStart(const std::vector<PdfCharacter>& characters, const std::vector<PdfCharacter>& next) {
    return !characters.empty() && !next.empty() && next.front().code == zeroWidthJoiner &&
                   syllabicCategoryOf(characters.back().code) == U_INSC_VIRAMA
               ? 1
               : 0;
}

std::size_t rephAtTheStart(const std::vector<PdfCharacter>& characters, const std::vector<PdfCharacter>& next,
                           int rotation) {
    if (characters.empty() || next.empty() || characters.back().code < 0x900)
        return 0;
    const std::size_t length = rephAt(next, 0);
    if (length == 0)
        return 0;
    const std::size_t start = clusterStart(characters, characters.size(), next.front().code);
    return start < characters.size() && drawnOn(characters, start, characters.size(), next.front(), rotation) ? length
                                                                                                              : 0;
}

bool holdsRephsAfterTheirClusters(const std::vector<PdfCharacter>& characters, int rotation) {
    for (std::size_t at = 1; at < characters.size(); ++at)
        if (rephedCluster(characters, at, rotation) != at)
            return true;
    return false;
}

void putRephsBeforeTheirClusters(std::vector<PdfCharacter>& characters, int rotation) {
    for (std::size_t at = 1; at < characters.size(); ++at) {
        const std::size_t start = rephedCluster(characters, at, rotation);
        if (start == at)
            continue;
        const std::size_t length = rephAt(characters, at);
        // A reph with an advance of its own stands after its cluster, and is read with it, not where it stands.
        const bool advances = characters[at].box.width() > touching * characters[at].box.height();
        std::rotate(characters.begin() + static_cast<std::ptrdiff_t>(start),
                    characters.begin() + static_cast<std::ptrdiff_t>(at),
                    characters.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (advances)
            characters[start + length].continuesGlyph = true;
        at += length - 1;
    }
}

} // namespace ust
