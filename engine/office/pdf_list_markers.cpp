#include "office/pdf_list_markers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfDot;
using platform::PdfRect;

/// As parts of the font size of the line that a marker belongs to: how far from the end of its text the marker stands
/// at most, and how small and how large a dot that stands for a bullet is.
constexpr double markerReach = 2;
constexpr double smallestDot = 0.15;
constexpr double largestDot = 0.7;
/// How high above its baseline a word reaches at most.
constexpr double tallestWord = 2;

/// A sign or a number of a list.
bool isMarker(const PdfLineWord& word) {
    const std::vector<PdfCharacter>& characters = word.characters;
    if (characters.size() == 1 && isListBullet(characters[0].code))
        return true;
    std::string text;
    for (const PdfCharacter& character : characters) {
        if (character.code >= 0x80)
            return false;
        text += static_cast<char>(character.code);
    }
    return isEnumerator(text);
}

/// A line of signs or numbers alone. Where the file draws the signs of a list one below the other, each a word, they
/// may make one line that runs down the page, though each stands upright. A line within a formula's tall delimiters,
/// as the point "(p)" after a fraction in a matrix's cell, marks no item.
bool holdsMarkersAlone(const PdfLine& line) {
    return !line.words.empty() && !line.withinDelimiters && std::ranges::all_of(line.words, isMarker);
}

/// Where a marker goes: into which line, and at which of its ends.
struct Place {
    std::size_t line;
    bool atStart;
    double gap;
};

/// The lines that markers may go to, by the tops of the words at their ends, where markers stand level with. They
/// are kept by their font sizes, each class twice the size of the one before, so that a marker is looked for only
/// among lines of the sizes that it may mark, and among those only as far above it as their words reach: one line of
/// huge print leaves the search among the others as short as ever.
class LineEnds {
public:
    LineEnds(const std::vector<PdfLine>& lines, const std::vector<bool>& markers) {
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (markers[line] || lines[line].words.empty() || lines[line].words[0].rotation != 0)
                continue;
            for (const bool atStart : {true, false}) {
                const PdfLineWord& word = atStart ? lines[line].words.front() : lines[line].words.back();
                // A big delimiter stands where its ink does, which TeX hangs from its box beside what it encloses.
                PdfRect extent = inkedExtentOf(word);
                // A glyph whose box the font gives far too tall stands level with no more than its letters do.
                extent.top = std::max(extent.top, extent.bottom - tallestWord * word.fontSize);
                Class& sized = classes_[classOf(word.fontSize)];
                sized.ends.push_back({extent, word.fontSize, line, atStart});
                sized.tallest = std::max(sized.tallest, extent.height());
            }
        }
        for (auto& [size, sized] : classes_)
            std::ranges::sort(sized.ends, {}, [](const End& end) { return end.extent.top; });
    }

    /// The nearest line end that the marker stands level with and close beside, outside the line. A dot must be of
    /// the size of a bullet in that line's type.
    std::optional<Place> placeOf(const PdfRect& marker, bool dot) const {
        const double middle = (marker.top + marker.bottom) / 2;
        std::optional<Place> nearest;
        auto sized = dot ? classes_.lower_bound(classOf(marker.height() / largestDot)) : classes_.begin();
        const auto last = dot ? classes_.upper_bound(classOf(marker.height() / smallestDot)) : classes_.end();
        for (; sized != last; ++sized) {
            const std::vector<End>& ends = sized->second.ends;
            auto end = std::ranges::lower_bound(ends, middle - sized->second.tallest, {},
                                                [](const End& at) { return at.extent.top; });
            for (; end != ends.end() && end->extent.top <= middle; ++end) {
                const double size = end->fontSize;
                const double gap = end->atStart ? end->extent.left - marker.right : marker.left - end->extent.right;
                const bool fits =
                    !dot || (marker.height() >= smallestDot * size && marker.height() <= largestDot * size);
                if (end->extent.bottom >= middle && gap >= 0 && gap <= markerReach * size && fits &&
                    (!nearest || gap < nearest->gap))
                    nearest = Place{end->line, end->atStart, gap};
            }
        }
        return nearest;
    }

private:
    struct End {
        PdfRect extent;
        double fontSize;
        std::size_t line;
        bool atStart;
    };

    struct Class {
        std::vector<End> ends;
        double tallest = 0;
    };

    /// The binary logarithm of the size, whole, within bounds that no page's print reaches.
    static int classOf(double fontSize) {
        constexpr int bound = 64;
        return fontSize > 0 && std::isfinite(fontSize)
                   ? std::clamp(static_cast<int>(std::floor(std::log2(fontSize))), -bound, bound)
                   : -bound;
    }

    std::map<int, Class> classes_;
};

char32_t bulletOf(PdfDot::Shape shape) {
    switch (shape) {
    case PdfDot::Shape::Disc:
        return U'•';
    case PdfDot::Shape::Square:
        return U'▪';
    case PdfDot::Shape::Ring:
        return U'◦';
    }
    return U'•';
}

/// The marker is parted from the item's text as by a space that the file draws, however narrow the gap.
void insert(PdfLine& line, PdfLineWord marker, bool atStart) {
    // It was drawn after the line's words, as their order of drawing still tells.
    marker.drawn = line.words.size();
    marker.stretched = false;
    if (atStart) {
        marker.spaceDrawn = marker.spaceAfter = true;
        line.words.insert(line.words.begin(), std::move(marker));
    } else {
        marker.spaceDrawn = marker.spaceAfter = false;
        line.words.back().spaceDrawn = line.words.back().spaceAfter = true;
        line.words.push_back(std::move(marker));
    }
}

} // namespace

bool isListBullet(char32_t character) {
    switch (character) {
    case U'•':
    case U'‣':
    case U'◦':
    case U'▪':
    case U'●':
    case U'■':
    case U'⁃':
    case U'∙':
        return true;
    }
    return false;
}

bool isEnumerator(std::string_view word) {
    constexpr std::size_t longestNumber = 2;
    constexpr std::size_t longestRomanNumber = 4;
    if (word.size() < 2 || (word.back() != '.' && word.back() != ')'))
        return false;
    word.remove_suffix(1);
    if (word.front() == '(')
        word.remove_prefix(1);
    const auto all = [&](auto test) { return !word.empty() && std::ranges::all_of(word, test); };
    return (word.size() <= longestNumber && all([](char c) { return c >= '0' && c <= '9'; })) ||
           (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') ||
           (word.size() <= longestRomanNumber && all([](char c) { return c == 'i' || c == 'v' || c == 'x'; }));
}

bool isNextEnumerator(std::string_view before, std::string_view after) {
    if (!isEnumerator(before) || !isEnumerator(after) || before.back() != after.back() ||
        (before.front() == '(') != (after.front() == '('))
        return false;
    const auto inside = [](std::string_view word) {
        word.remove_suffix(1);
        return word.front() == '(' ? word.substr(1) : word;
    };
    const std::string_view a = inside(before);
    const std::string_view b = inside(after);
    const auto number = [](std::string_view digits) {
        int value = 0;
        for (const char digit : digits) {
            if (digit < '0' || digit > '9')
                return -1;
            value = value * 10 + (digit - '0');
        }
        return value;
    };
    // The numbers of a list in small Roman numerals go no further than four of their letters.
    const auto roman = [](std::string_view letters) {
        const auto digit = [](char letter) { return letter == 'i' ? 1 : letter == 'v' ? 5 : letter == 'x' ? 10 : 0; };
        int value = 0;
        for (std::size_t at = 0; at < letters.size(); ++at) {
            const int here = digit(letters[at]);
            if (here == 0)
                return -1;
            value += at + 1 < letters.size() && here < digit(letters[at + 1]) ? -here : here;
        }
        return value;
    };
    if (number(a) >= 0 && number(b) >= 0)
        return number(b) == number(a) + 1;
    // A single "i", "v" or "x" may be a letter or a number: either way it may go on.
    const bool letters = a.size() == 1 && b.size() == 1 && b[0] == a[0] + 1;
    return letters || (roman(a) > 0 && roman(b) == roman(a) + 1);
}

void placeListMarkers(std::vector<PdfLine>& lines, const std::vector<PdfDot>& dots) {
    std::vector<bool> markers(lines.size(), false);
    bool anyMarker = false;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        markers[line] = holdsMarkersAlone(lines[line]);
        anyMarker = anyMarker || markers[line];
    }
    if (!anyMarker && dots.empty())
        return;
    const LineEnds ends(lines, markers);
    // Each line takes one marker, the nearest, at an end that has none. A dot has no line of its own.
    struct Taken {
        Place place;
        PdfRect marker;
        char32_t bullet;
        /// The line and the word that it is, where it is a word.
        std::optional<std::pair<std::size_t, std::size_t>> from;
    };
    std::vector<std::optional<Taken>> taken(lines.size());
    const auto offer = [&](const PdfRect& marker, char32_t bullet,
                           std::optional<std::pair<std::size_t, std::size_t>> from) {
        const std::optional<Place> place = ends.placeOf(marker, !from);
        if (!place)
            return;
        const PdfLine& line = lines[place->line];
        if (isMarker(place->atStart ? line.words.front() : line.words.back()))
            return;
        std::optional<Taken>& held = taken[place->line];
        if (!held || place->gap < held->place.gap)
            held = Taken{*place, marker, bullet, from};
    };
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (std::size_t word = 0; markers[line] && word < lines[line].words.size(); ++word)
            offer(extentOf(lines[line].words[word]), 0, std::pair{line, word});
    }
    for (const PdfDot& dot : dots)
        offer(dot.extent, bulletOf(dot.shape), std::nullopt);

    // The words that go leave their lines empty, where they stand for a moment.
    std::vector<bool> moved(lines.size(), false);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (!taken[line])
            continue;
        const auto& [place, rect, bullet, from] = *taken[line];
        PdfLineWord marker;
        if (from) {
            marker = std::move(lines[from->first].words[from->second]);
            marker.rotation = 0;
            lines[from->first].words[from->second].characters.clear();
            moved[from->first] = true;
        } else {
            const PdfLineWord& beside = place.atStart ? lines[line].words.front() : lines[line].words.back();
            marker = {.characters = {{.code = bullet, .box = rect}}, .fontSize = beside.fontSize, .rotation = 0};
        }
        insert(lines[line], std::move(marker), place.atStart);
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (moved[line])
            std::erase_if(lines[line].words, [](const PdfLineWord& word) { return word.characters.empty(); });
    }
    std::erase_if(lines, [](const PdfLine& line) { return line.words.empty(); });
}

} // namespace ust
