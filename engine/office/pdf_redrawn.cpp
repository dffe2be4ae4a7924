#include "office/pdf_redrawn.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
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

/// How many of the glyphs of one letter noted latest at one place a copy is looked for among, so that a page that draws
/// ever other glyphs there, as no producer does, still takes a time linear in its glyphs. A copy repeats one of the
/// last.
constexpr std::size_t mostAtOnePlace = 8;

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

/// Where the glyphs drawn before on the page stand, in cells of a part of their font's size, so that a copy is looked
/// for only beside its place, however long before it the glyph was drawn: a shadow or a stroke may be drawn over a
/// whole block after it. Glyphs of the sizes within a factor of two share one grid, so that a copy drawn a little
/// larger or smaller than the glyph it repeats stands in the cells of that glyph, or in those of the next grid where
/// the two sizes lie on either side of a power of two.
class Drawn {
public:
    /// The grid of the sizes from one power of two to the next.
    struct Grid {
        double perCell = 0;
        /// What the keys of its cells are told apart from those of other grids by.
        std::uint64_t salt = 0;
    };

    /// The cells that a copy of a glyph may stand in, in one grid: the keys of the columns, with the salt of the
    /// grid and the letter's code, and of the rows, one of each where the reach of a copy stays within one.
    struct Cells {
        std::array<std::uint64_t, 2> columns;
        std::array<std::uint64_t, 2> rows;
        bool twoColumns;
        bool twoRows;
    };

    /// The cell of a glyph's start in the grid of its size, and those that a copy of it may stand in.
    struct Place {
        bool valid;
        char32_t code;
        /// Of the glyph's cell, as it is noted, and of its cell without the letter, as a letter without a width is.
        std::uint64_t key;
        std::uint64_t cellKey;
        /// In the grid of the smallest sizes that a copy may have, and in the next where they reach it.
        std::array<Cells, 2> near;
        std::size_t grids;
        /// Whether the glyph is a letter without a width.
        bool withoutWidth;
    };

    /// How a glyph's place is measured, the same for each glyph of a word: the grid of its size, and the grids of the
    /// sizes that a copy of it may be drawn in.
    struct Scale {
        double size = 0;
        double reach = 0;
        /// How far from the page's corner a glyph stands at most for its cells to be counted in each grid, in points:
        /// none where the size is none.
        double farthest = -1;
        std::array<Grid, 2> near{};
        /// Which of them is the grid of its size.
        std::size_t own = 0;
        std::size_t grids = 0;
    };

    /// The power of two at or below a size, as std::ilogb gives it, read from the bits of a normal number: a page
    /// changes its size often, as a formula's letters do.
    static int octaveOf(double size) {
        const auto exponent = static_cast<int>((std::bit_cast<std::uint64_t>(size) >> 52) & 0x7FF);
        return exponent > 0 && exponent < 0x7FF ? exponent - 1023 : std::ilogb(size);
    }

    static Grid gridOf(int octave) {
        // As wide as twice the reach of a copy of the largest size of the grid, so that a copy is looked for in at
        // most two cells each way.
        const int above = octave + 1;
        const double power = above > -1023 && above < 1024
                                 ? std::bit_cast<double>(static_cast<std::uint64_t>(above + 1023) << 52)
                                 : std::ldexp(1.0, above);
        const double largest = power / (1 - nearestOffset);
        return {1 / (2 * nearestOffset * largest),
                static_cast<std::uint64_t>(static_cast<std::int64_t>(octave)) * 0x27D4EB2F165667C5ull};
    }

    static Scale scaleOf(const PdfWord& word) {
        const double size = word.fontSize;
        Scale scale{size, nearestOffset * size, -1, {}, 0, 0};
        if (!(size > 0) || !std::isfinite(size))
            return scale;
        // The copy test takes sizes that differ by at most its share of the later glyph's, which lie in the glyph's
        // own grid and at most one beside it.
        const int own = octaveOf(size);
        const int smallest = octaveOf((1 - nearestOffset) * size);
        const int largest = octaveOf((1 + nearestOffset) * size);
        for (int octave = smallest; octave <= largest && scale.grids < scale.near.size(); ++octave) {
            scale.near[scale.grids] = gridOf(octave);
            if (octave == own)
                scale.own = scale.grids;
            ++scale.grids;
        }
        // The grid of the smallest sizes has the most cells.
        if (scale.near[scale.grids - 1].perCell > 0)
            scale.farthest = farthestCell / scale.near[0].perCell - scale.reach;
        return scale;
    }

    static Place placeOf(const Glyph& glyph, const Scale& scale) {
        const PdfCharacter& character = glyph.character();
        const double x = character.box.left;
        const double y = character.box.bottom;
        // One place, returned in its own room, whose fields are set where it is valid.
        Place place;
        place.valid = std::abs(x) <= scale.farthest && std::abs(y) <= scale.farthest;
        if (!place.valid)
            return place;
        // The floor, of a value that the bound above keeps far within the integers.
        const auto cell = [](double at, const Grid& grid) {
            const auto whole = static_cast<std::int64_t>(at * grid.perCell);
            return static_cast<double>(whole) > at * grid.perCell ? whole - 1 : whole;
        };
        // A copy reaches at most half a cell from the glyph, so that its cell is the glyph's or the one beside it
        // each way: the floor of a place that far off is the glyph's own, or one less or more.
        const double reach = scale.reach;
        const auto lowCell = [](double at, std::int64_t own, const Grid& grid) {
            return at * grid.perCell < static_cast<double>(own) ? own - 1 : own;
        };
        const auto highCell = [](double at, std::int64_t own, const Grid& grid) {
            return at * grid.perCell >= static_cast<double>(own + 1) ? own + 1 : own;
        };
        const std::uint64_t code = codeKey(character.code);
        place.code = character.code;
        place.grids = scale.grids;
        for (std::size_t at = 0; at < scale.grids; ++at) {
            const Grid& grid = scale.near[at];
            const std::int64_t column = cell(x, grid);
            const std::int64_t row = cell(y, grid);
            if (at == scale.own) {
                place.cellKey = keyOf(grid.salt, column, row);
                place.key = code ^ place.cellKey;
            }
            const std::int64_t lowColumn = lowCell(x - reach, column, grid);
            const std::int64_t highColumn = highCell(x + reach, column, grid);
            const std::int64_t lowRow = lowCell(y - reach, row, grid);
            const std::int64_t highRow = highCell(y + reach, row, grid);
            Cells& cells = place.near[at];
            cells.columns = {code ^ grid.salt ^ xKey(lowColumn), code ^ grid.salt ^ xKey(highColumn)};
            cells.rows = {yKey(lowRow), yKey(highRow)};
            cells.twoColumns = lowColumn != highColumn;
            cells.twoRows = lowRow != highRow;
        }
        place.withoutWidth = withoutWidth(glyph);
        return place;
    }

    /// The thread's own, which keeps its room from page to page. Reached through a call that the compiler cannot see
    /// into, so that the pass holds its address: otherwise it looks the thread's block up anew after each call it
    /// makes.
    [[gnu::noinline]] static Drawn& ofThread() {
        thread_local Drawn drawn;
        return drawn;
    }

    /// Of a new page of at most so many glyphs.
    void clear(std::size_t glyphs) {
        const std::size_t count = std::bit_ceil(std::max<std::size_t>(2 * glyphs, 16));
        shift_ = 64 - std::countr_zero(count);
        heads_.assign(count, none);
        noted_.clear();
        lastWithoutWidth_.clear();
    }

    /// Whether the glyph repeats one drawn before it at nearly the same place.
    bool repeats(const Glyph& glyph, const Place& place) const {
        if (!place.valid)
            return false;
        // Where another letter without a width was drawn at its place since, the word goes on there, as a producer
        // that puts a word's whole advance on its first letter draws the others: such a letter drawn again is a
        // letter of its own.
        if (place.withoutWidth) {
            const auto last = lastWithoutWidth_.find(place.cellKey);
            if (last != lastWithoutWidth_.end() && last->second != place.code)
                return false;
        }
        // Each cell that a copy may stand in is looked in once.
        const auto holdsCopyIn = [&](const Cells& cells) {
            return holdsCopy(glyph, cells.columns[0] ^ cells.rows[0]) ||
                   (cells.twoRows && holdsCopy(glyph, cells.columns[0] ^ cells.rows[1])) ||
                   (cells.twoColumns && (holdsCopy(glyph, cells.columns[1] ^ cells.rows[0]) ||
                                         (cells.twoRows && holdsCopy(glyph, cells.columns[1] ^ cells.rows[1]))));
        };
        return holdsCopyIn(place.near[0]) || (place.grids > 1 && holdsCopyIn(place.near[1]));
    }

    /// The glyph last looked at, where it stays.
    void note(const Glyph& glyph, const Place& place) {
        if (!place.valid)
            return;
        if (place.withoutWidth)
            lastWithoutWidth_[place.cellKey] = place.code;
        std::uint32_t& head = heads_[headOf(place.key)];
        noted_.push_back({place.key, glyph.word, static_cast<std::uint32_t>(glyph.first),
                          static_cast<std::uint32_t>(glyph.end), head});
        head = static_cast<std::uint32_t>(noted_.size() - 1);
    }

private:
    static constexpr std::uint32_t none = UINT32_MAX;

    /// A glyph in the chain of those whose keys share its head.
    struct Noted {
        std::uint64_t key;
        const PdfWord* word;
        std::uint32_t first;
        std::uint32_t end;
        std::uint32_t next;
    };

    /// A letter, not a mark, that takes no room.
    static bool withoutWidth(const Glyph& glyph) {
        const PdfCharacter& character = glyph.character();
        return !(std::min(character.box.width(), character.box.height()) > 0) &&
               (U_GET_GC_MASK(static_cast<UChar32>(character.code)) & U_GC_M_MASK) == 0;
    }

    static std::uint64_t codeKey(char32_t code) { return static_cast<std::uint64_t>(code) * 0x9E3779B97F4A7C15ull; }
    static std::uint64_t xKey(std::int64_t x) { return static_cast<std::uint64_t>(x) * 0xC2B2AE3D27D4EB4Full; }
    static std::uint64_t yKey(std::int64_t y) { return static_cast<std::uint64_t>(y) * 0x165667B19E3779F9ull; }
    /// Of a cell, without the letter's code.
    static std::uint64_t keyOf(std::uint64_t salt, std::int64_t x, std::int64_t y) { return salt ^ xKey(x) ^ yKey(y); }

    std::size_t headOf(std::uint64_t key) const { return static_cast<std::size_t>(key >> shift_); }

    /// Whether a copy of the glyph is among the last few noted under the key.
    bool holdsCopy(const Glyph& glyph, std::uint64_t key) const {
        std::size_t atPlace = 0;
        for (std::uint32_t at = heads_[headOf(key)]; at != none && atPlace < mostAtOnePlace; at = noted_[at].next) {
            const Noted& noted = noted_[at];
            if (noted.key != key)
                continue;
            if (isCopy(glyph, {noted.word, noted.first, noted.end}))
                return true;
            ++atPlace;
        }
        return false;
    }

    static bool isCopy(const Glyph& glyph, const Glyph& earlier) {
        const PdfCharacter& a = glyph.character();
        const PdfCharacter& b = earlier.character();
        const double size = glyph.word->fontSize;
        const double along = std::abs(a.box.left - b.box.left);
        // Where both tell their ink, a glyph whose ink stands half its size from the other's draws elsewhere, though
        // its box stands at the same place: TeX hangs a big delimiter from a box raised over its line, level with the
        // box of the same sign in the line above. The halves of one sign drawn at one place, as the barbs of an
        // arrow's tip, stand closer.
        const auto inkBottom = [](const PdfCharacter& character) {
            return character.box.bottom - character.inkAboveBottomPoints();
        };
        if (a.inked() && b.inked() && std::abs(inkBottom(a) - inkBottom(b)) > size / 2)
            return false;
        const double across = std::abs(a.box.bottom - b.box.bottom);
        const double width = std::max(a.box.width(), b.box.width());
        return a.code == b.code && std::abs(size - earlier.word->fontSize) <= nearestOffset * size &&
               along <= nearestOffset * size && across <= nearestOffset * size &&
               (width <= 0 || along <= offsetInWidth * width) && sameLetters(glyph, earlier);
    }

    /// From the first of the glyphs noted in each chain.
    std::vector<std::uint32_t> heads_;
    std::vector<Noted> noted_;
    /// By the cells where they stand, the last letter without a width drawn there.
    std::unordered_map<std::uint64_t, char32_t> lastWithoutWidth_;
    int shift_ = 60;
};

} // namespace

void dropRedrawn(std::vector<PdfWord>& words) {
    Drawn& seen = Drawn::ofThread();
    std::size_t glyphs = 0;
    for (const PdfWord& word : words)
        glyphs += word.characters.size();
    seen.clear(glyphs);
    // The glyphs that stay are noted where they stand once the copies before them in their word are gone, which only
    // moves glyphs towards the start of their word.
    bool dropped = false;
    // Most words are set in the size of the one before; a word without a size takes the scale of none.
    Drawn::Scale scale;
    for (PdfWord& word : words) {
        if (word.fontSize != scale.size)
            scale = Drawn::scaleOf(word);
        std::size_t kept = 0;
        for (std::size_t first = 0; first < word.characters.size();) {
            const std::size_t end = glyphEnd(word, first);
            const Glyph glyph{&word, first, end};
            const Drawn::Place place = Drawn::placeOf(glyph, scale);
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
