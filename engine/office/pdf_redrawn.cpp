#include "office/pdf_redrawn.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

/// Past this many cells from the page's corner a glyph stands nowhere that a page shows.
constexpr double farthestCell = 1e9;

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

/// Where the glyphs drawn shortly before stand, in cells of a part of their font's size, so that a copy is looked for
/// only beside its place. A cell holds the latest glyphs that fall in it: an older one is out of reach or nowhere near.
class Drawn {
public:
    Drawn() : cells_(cellCount * perCell) {}

    /// The cell of a glyph's start, and those that a copy of it may stand in.
    struct Place {
        bool valid = false;
        char32_t code = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t lowX = 0;
        std::int64_t highX = 0;
        std::int64_t lowY = 0;
        std::int64_t highY = 0;
    };

    static Place placeOf(const Glyph& glyph) {
        const PdfCharacter& character = glyph.character();
        const double size = glyph.word->fontSize;
        const double x = character.box.left;
        const double y = character.box.bottom;
        // Cells as wide as twice the reach of a copy, so that one is looked for in at most two cells each way.
        const double perCell = 1 / (2 * nearestOffset * size);
        if (!(size > 0) || !std::isfinite(x * perCell) || !std::isfinite(y * perCell) ||
            std::abs(x * perCell) > farthestCell || std::abs(y * perCell) > farthestCell)
            return {};
        const auto cell = [&](double at) { return static_cast<std::int64_t>(std::floor(at * perCell)); };
        const double reach = nearestOffset * size;
        return {true,           character.code, cell(x), cell(y), cell(x - reach), cell(x + reach), cell(y - reach),
                cell(y + reach)};
    }

    /// Of a new page.
    void clear() {
        ++page_;
        count_ = 0;
        noted_.fill(0);
    }

    /// Whether the glyph repeats one drawn shortly before it at nearly the same place.
    bool repeats(const Glyph& glyph, const Place& place) {
        ++count_;
        if (!place.valid)
            return false;
        for (const std::int64_t x : {place.lowX, place.highX}) {
            for (const std::int64_t y : {place.lowY, place.highY}) {
                const std::uint64_t key = keyOf(place.code, x, y);
                const std::size_t cell = cellOf(key) * perCell;
                for (std::size_t at = cell; isNoted(key) && at < cell + perCell; ++at) {
                    const Noted& noted = cells_[at];
                    if (noted.page == page_ && count_ - noted.count <= furthestRepeat &&
                        isCopy(glyph, {noted.word, noted.first, noted.end}))
                        return true;
                }
                if (place.lowY == place.highY)
                    break;
            }
            if (place.lowX == place.highX)
                break;
        }
        return false;
    }

    /// The glyph last looked at, where it stays.
    void note(const Glyph& glyph, const Place& place) {
        if (!place.valid)
            return;
        // In the place of the oldest of its cell.
        const std::uint64_t key = keyOf(place.code, place.x, place.y);
        markNoted(key);
        const std::size_t cell = cellOf(key) * perCell;
        Noted* oldest = &cells_[cell];
        for (std::size_t at = cell; at < cell + perCell; ++at) {
            if (cells_[at].page != page_ || cells_[at].count < oldest->count) {
                oldest = &cells_[at];
                if (oldest->page != page_)
                    break;
            }
        }
        *oldest = {glyph.word, static_cast<std::uint32_t>(glyph.first), static_cast<std::uint32_t>(glyph.end), count_,
                   page_};
    }

private:
    static constexpr std::size_t cellCount = 1024;
    /// So many glyphs that fall in one cell are kept: one that stands elsewhere does not push out a glyph's copy.
    static constexpr std::size_t perCell = 4;

    struct Noted {
        const PdfWord* word = nullptr;
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        /// Of the glyphs drawn on its page until it, from 1.
        std::uint32_t count = 0;
        std::uint32_t page = 0;
    };

    static std::uint64_t keyOf(char32_t code, std::int64_t x, std::int64_t y) {
        return (static_cast<std::uint64_t>(code) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<std::uint64_t>(x) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<std::uint64_t>(y) * 0x165667B19E3779F9ull);
    }

    static std::size_t cellOf(std::uint64_t key) { return static_cast<std::size_t>(key >> 54) % cellCount; }

    /// Most glyphs have no glyph of their letter noted near them: a bit for each key, few enough to stay in the
    /// processor's nearest cache, tells so without a look into the cells.
    bool isNoted(std::uint64_t key) const {
        const std::size_t bit = (key >> 20) % (noted_.size() * 64);
        return (noted_[bit / 64] >> (bit % 64) & 1) != 0;
    }

    void markNoted(std::uint64_t key) {
        const std::size_t bit = (key >> 20) % (noted_.size() * 64);
        noted_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

    static bool isCopy(const Glyph& glyph, const Glyph& earlier) {
        const PdfCharacter& a = glyph.character();
        const PdfCharacter& b = earlier.character();
        const double size = glyph.word->fontSize;
        const double along = std::abs(a.box.left - b.box.left);
        const double across = std::abs(a.box.bottom - b.box.bottom);
        const double width = std::max(a.box.width(), b.box.width());
        return a.code == b.code && std::abs(size - earlier.word->fontSize) <= nearestOffset * size &&
               along <= nearestOffset * size && across <= nearestOffset * size &&
               (width <= 0 || along <= offsetInWidth * width) && sameLetters(glyph, earlier);
    }

    std::vector<Noted> cells_;
    std::array<std::uint64_t, 1024> noted_{};
    std::uint32_t count_ = 0;
    std::uint32_t page_ = 0;
};

} // namespace

void dropRedrawn(std::vector<PdfWord>& words) {
    thread_local Drawn seen;
    seen.clear();
    // The glyphs that stay are noted where they stand once the copies before them in their word are gone, which only
    // moves glyphs towards the start of their word.
    bool dropped = false;
    for (PdfWord& word : words) {
        std::size_t kept = 0;
        for (std::size_t first = 0; first < word.characters.size();) {
            const std::size_t end = glyphEnd(word, first);
            const Glyph glyph{&word, first, end};
            const Drawn::Place place = Drawn::placeOf(glyph);
            if (seen.repeats(glyph, place)) {
                dropped = true;
            } else {
                if (kept != first)
                    std::move(word.characters.begin() + static_cast<std::ptrdiff_t>(first),
                              word.characters.begin() + static_cast<std::ptrdiff_t>(end),
                              word.characters.begin() + static_cast<std::ptrdiff_t>(kept));
                seen.note({&word, kept, kept + (end - first)}, place);
                kept += end - first;
            }
            first = end;
        }
        word.characters.resize(kept);
    }
    if (dropped)
        std::erase_if(words, [](const PdfWord& word) { return word.characters.empty(); });
}

} // namespace ust
