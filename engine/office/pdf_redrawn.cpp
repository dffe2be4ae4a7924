#include "office/pdf_redrawn.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfWord;

/// How far a copy stands from the glyph it repeats at most, as a part of the font size: a shadow or a fake bold is set
/// off by a few hundredths of it, and the same letter set again beside itself lies a good part of its width away.
constexpr double nearestOffset = 0.12;
/// And as a part of the glyph's own width, so that a narrow letter set twice in a tight line stays twice.
constexpr double offsetInWidth = 0.34;
/// How many glyphs before it the one it repeats is drawn at most: a shadow of a line is drawn just before the line.
constexpr std::size_t furthestRepeat = 512;

/// A glyph: a character with the further letters that continue it.
struct Glyph {
    const PdfWord* word;
    std::size_t first;
    std::size_t end;

    const PdfCharacter& character() const { return word->characters[first]; }
};

std::size_t glyphEnd(const PdfWord& word, std::size_t first) {
    std::size_t end = first + 1;
    while (end < word.characters.size() && word.characters[end].continuesGlyph)
        ++end;
    return end;
}

bool sameLetters(const Glyph& a, const Glyph& b) {
    if (a.end - a.first != b.end - b.first)
        return false;
    for (std::size_t at = 0; at < a.end - a.first; ++at) {
        if (a.word->characters[a.first + at].code != b.word->characters[b.first + at].code)
            return false;
    }
    return true;
}

/// Where glyphs stand, in cells of their font's size, so that a copy is looked for only beside its place.
class Drawn {
public:
    /// Whether the glyph repeats one drawn shortly before it at nearly the same place. Notes it when it does not.
    bool repeats(const Glyph& glyph) {
        const PdfCharacter& character = glyph.character();
        const double size = glyph.word->fontSize;
        const double reach = nearestOffset * size;
        if (!(size > 0) || !std::isfinite(character.box.left + character.box.bottom)) {
            ++count_;
            return false;
        }
        for (const double x : {character.box.left - reach, character.box.left + reach}) {
            for (const double y : {character.box.bottom - reach, character.box.bottom + reach}) {
                const auto found = cells_.find(keyOf(character.code, x, y, size));
                if (found != cells_.end() && count_ - found->second.count <= furthestRepeat &&
                    isCopy(glyph, found->second.glyph))
                    return true;
            }
        }
        cells_.insert_or_assign(keyOf(character.code, character.box.left, character.box.bottom, size),
                                Noted{glyph, count_});
        ++count_;
        return false;
    }

private:
    struct Noted {
        Glyph glyph;
        std::size_t count;
    };

    static std::uint64_t keyOf(char32_t code, double x, double y, double size) {
        const auto cell = [size](double at) {
            return static_cast<std::uint64_t>(std::floor(at / (2 * nearestOffset * size))) & 0xFFFFF;
        };
        return static_cast<std::uint64_t>(code) << 40 | cell(x) << 20 | cell(y);
    }

    static bool isCopy(const Glyph& glyph, const Glyph& earlier) {
        const PdfCharacter& a = glyph.character();
        const PdfCharacter& b = earlier.character();
        const double size = glyph.word->fontSize;
        const double along = std::abs(a.box.left - b.box.left);
        const double across = std::abs(a.box.bottom - b.box.bottom);
        const double width = std::max(a.box.width(), b.box.width());
        return std::abs(size - earlier.word->fontSize) <= nearestOffset * size && along <= nearestOffset * size &&
               across <= nearestOffset * size && (width <= 0 || along <= offsetInWidth * width) &&
               sameLetters(glyph, earlier);
    }

    std::unordered_map<std::uint64_t, Noted> cells_;
    std::size_t count_ = 0;
};

} // namespace

std::vector<PdfWord> withoutRedrawn(const std::vector<PdfWord>& drawn) {
    std::vector<PdfWord> words;
    words.reserve(drawn.size());
    Drawn seen;
    for (const PdfWord& word : drawn) {
        PdfWord& kept = words.emplace_back(PdfWord{.fontSize = word.fontSize, .rotation = word.rotation});
        kept.characters.reserve(word.characters.size());
        for (std::size_t first = 0; first < word.characters.size();) {
            const std::size_t end = glyphEnd(word, first);
            if (!seen.repeats({&word, first, end}))
                kept.characters.insert(kept.characters.end(),
                                       word.characters.begin() + static_cast<std::ptrdiff_t>(first),
                                       word.characters.begin() + static_cast<std::ptrdiff_t>(end));
            first = end;
        }
        if (kept.characters.empty())
            words.pop_back();
    }
    return words;
}

} // namespace ust
