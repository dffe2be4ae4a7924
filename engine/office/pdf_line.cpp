#include "office/pdf_line.h"

#include <glib.h>

#include <algorithm>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;
using platform::PdfWord;

/// Poppler's own measures, as fractions of the font size: the widest gap within a word, and on a line of letters set
/// apart one by one, the narrowest gap that still parts two words.
constexpr double widestGapInWord = 0.1;
constexpr double widestSpacedGapInWord = 0.4;
/// On such a line, how much wider than the narrowest gap a gap between words is.
constexpr double spacedWordGap = 1.3;

/// From the end of one to the start of the next, along the line.
double gapBetween(const PdfRect& a, const PdfRect& b, int rotation) {
    switch (rotation) {
    case 1:
        return b.top - a.bottom;
    case 2:
        return a.left - b.right;
    case 3:
        return a.top - b.bottom;
    }
    return b.left - a.right;
}

/// After each word but the last, whether a space follows it.
std::vector<bool> wordEnds(const std::vector<PdfWord>& line) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < line.size(); ++i)
        gaps.push_back(gapBetween(line[i - 1].characters.back().box, line[i].characters.front().box, line[i].rotation));
    std::vector<bool> ends;
    for (std::size_t i = 0; i < gaps.size(); ++i)
        ends.push_back(gaps[i] > widestGapInWord * line[i].fontSize);

    // Where that leaves every word a single character, the letters were set apart one by one: only the gaps wider than
    // theirs part words.
    const bool spacedOut = line.size() > 1 && std::ranges::all_of(ends, std::identity()) &&
                           std::ranges::all_of(line, [](const PdfWord& word) { return word.characters.size() == 1; });
    if (spacedOut) {
        const double narrowest = *std::ranges::min_element(gaps);
        for (std::size_t i = 0; i < gaps.size(); ++i)
            ends[i] = gaps[i] >= std::min(spacedWordGap * narrowest, widestSpacedGapInWord * line[i].fontSize);
    }
    return ends;
}

enum class Direction { LeftToRight, RightToLeft, Neutral };

Direction directionOf(char32_t code) {
    // Numbers are read from the left in either direction.
    if (g_unichar_isdigit(code))
        return Direction::LeftToRight;
    switch (g_unichar_get_script(code)) {
    case G_UNICODE_SCRIPT_HEBREW:
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_SYRIAC:
    case G_UNICODE_SCRIPT_THAANA:
    case G_UNICODE_SCRIPT_NKO:
    case G_UNICODE_SCRIPT_SAMARITAN:
    case G_UNICODE_SCRIPT_MANDAIC:
    case G_UNICODE_SCRIPT_ADLAM:
    case G_UNICODE_SCRIPT_HANIFI_ROHINGYA:
        return g_unichar_isalpha(code) ? Direction::RightToLeft : Direction::Neutral;
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_INHERITED:
    case G_UNICODE_SCRIPT_UNKNOWN:
        return Direction::Neutral;
    default:
        return g_unichar_isalpha(code) ? Direction::LeftToRight : Direction::Neutral;
    }
}

bool isMark(char32_t code) {
    const GUnicodeType type = g_unichar_type(code);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

bool holds(const PdfRect& box, const PdfRect& mark, int rotation) {
    if (rotation % 2 == 0)
        return box.left <= mark.left + mark.width() / 2 && mark.left + mark.width() / 2 <= box.right;
    return box.top <= mark.top + mark.height() / 2 && mark.top + mark.height() / 2 <= box.bottom;
}

/// A character with the marks that sit on it, which are read after it.
struct Cluster {
    std::vector<PdfCharacter> characters;
    Direction direction;
};

std::vector<Cluster> clustersOf(const std::vector<PdfCharacter>& shown, int rotation) {
    std::vector<Cluster> clusters;
    std::vector<PdfCharacter> pending;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const PdfCharacter& character = shown[i];
        if (isMark(character.code)) {
            // On the character before it, unless it sits on the one after.
            const bool onNext =
                i + 1 < shown.size() && !isMark(shown[i + 1].code) &&
                holds(shown[i + 1].box, character.box, rotation) &&
                !(clusters.size() && holds(clusters.back().characters.front().box, character.box, rotation));
            if (onNext || clusters.empty())
                pending.push_back(character);
            else
                clusters.back().characters.push_back(character);
            continue;
        }
        clusters.push_back({{character}, directionOf(character.code)});
        clusters.back().characters.insert(clusters.back().characters.end(), pending.begin(), pending.end());
        pending.clear();
    }
    if (!pending.empty())
        clusters.push_back({pending, Direction::Neutral});
    return clusters;
}

/// Turns an order of showing into one of reading, for a line of one main direction with runs of the other. Spaces and
/// signs between two runs of one direction belong to them, others to the line.
void readInOrder(std::vector<Cluster>& clusters) {
    const auto count = [&](Direction direction) {
        return std::ranges::count(clusters, direction, &Cluster::direction);
    };
    const Direction main =
        count(Direction::RightToLeft) > count(Direction::LeftToRight) ? Direction::RightToLeft : Direction::LeftToRight;

    // Each neutral takes the direction of the strong ones on both sides of it, where they agree.
    std::vector<Direction> resolved(clusters.size(), Direction::Neutral);
    Direction before = Direction::Neutral;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        if (clusters[i].direction != Direction::Neutral)
            before = clusters[i].direction;
        resolved[i] = clusters[i].direction != Direction::Neutral ? clusters[i].direction : before;
    }
    Direction after = Direction::Neutral;
    for (std::size_t i = clusters.size(); i-- > 0;) {
        if (clusters[i].direction != Direction::Neutral)
            after = clusters[i].direction;
        else if (resolved[i] != after)
            resolved[i] = main;
    }

    std::vector<Cluster> read;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t start = 0, end; start < clusters.size(); start = end) {
        for (end = start; end < clusters.size() && resolved[end] == resolved[start];)
            ++end;
        runs.emplace_back(start, end);
    }
    if (main == Direction::RightToLeft)
        std::ranges::reverse(runs);
    for (const auto& [start, end] : runs) {
        const auto first = clusters.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = clusters.begin() + static_cast<std::ptrdiff_t>(end);
        if (resolved[start] == Direction::RightToLeft)
            std::reverse(first, last);
        read.insert(read.end(), std::make_move_iterator(first), std::make_move_iterator(last));
    }
    clusters = std::move(read);
}

} // namespace

std::vector<PdfCharacter> readingOrder(const std::vector<PdfWord>& line) {
    if (line.empty())
        return {};
    const std::vector<bool> ends = wordEnds(line);
    std::vector<PdfCharacter> shown;
    for (std::size_t i = 0; i < line.size(); ++i) {
        shown.insert(shown.end(), line[i].characters.begin(), line[i].characters.end());
        if (i < ends.size() && ends[i])
            shown.push_back({' ', shown.back().box});
    }
    std::vector<Cluster> clusters = clustersOf(shown, line.front().rotation);
    readInOrder(clusters);
    std::vector<PdfCharacter> read;
    for (const Cluster& cluster : clusters)
        read.insert(read.end(), cluster.characters.begin(), cluster.characters.end());
    return read;
}

} // namespace ust
