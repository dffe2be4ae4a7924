#include "office/pdf_paragraph_direction.h"

#include "office/letter_direction.h"
#include "office/pdf_reading_order.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ranges>
#include <string_view>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

/// How far apart, in the line's font size, two edges that line up lie at most, and two that do not at least.
constexpr double sameEdge = 0.5;
constexpr double otherEdge = 1;
/// How far below or above the line before it the next line of its paragraph stands at most, in line heights.
constexpr double furthestLine = 2;
/// How far apart, in the line's font size, the ends of two lines of a justified paragraph lie at most: a justified
/// line reaches its margins but for the rounding of the file's numbers.
constexpr double justifiedEdge = 0.15;
/// How far a paragraph's first line is indented at most, in the line's font size: a line under a justified one that
/// ends within an indent of the margin may be the first line of the next paragraph, indented on the other side, as
/// well as the last line of its own.
constexpr double widestIndent = 3;
/// How much larger or smaller than the line before it the next line of its paragraph is set at most, as a part of
/// the larger size: a heading or a footnote differs by more.
constexpr double sameSize = 0.15;

/// A sentence's stop: Latin's, or Arabic script's question mark and the full stop with which Urdu ends its sentences.
bool isStop(char32_t code) {
    return std::u32string_view(U".!?\u061F\u06D4").find(code) != std::u32string_view::npos;
}

/// What a line of upright, level words tells of itself: where it stands and which way it reads.
struct Told {
    PdfRect extent;
    double size = 0;
    bool holdsRightToLeft = false;
    bool holdsLeftToRight = false;
    /// Its letters at both of its ends are right-to-left ones, or the file draws it from its right end.
    bool readsFromTheRight = false;
    /// The directions of its letters nearest to its left and to its right end.
    Strong atLeft = Strong::None;
    Strong atRight = Strong::None;
    /// Which way its paragraph reads, as a stop after a letter at one of its ends tells: a sentence that ends a
    /// paragraph, or a line within it, ends at the side where the paragraph's lines end.
    LineDirection stop = LineDirection::Unknown;
    /// Its brackets stand turned about around left-to-right letters, as only a run read from the right shows them.
    bool turnsBracketsAbout = false;
    /// An opening bracket stands at its left end, or before the left-to-right letters there alone: read from the right,
    /// it ends within that bracket, which the line below goes on inside.
    bool opensAtLeft = false;
    /// The file draws a space before its first word at its left end, as the office suite draws the space at which it
    /// broke a line of a paragraph that reads from the right where the line ends.
    bool spaceAtLeft = false;
    /// It begins at its left end with an opening bracket, as the text writes it.
    bool opensAtItsLeftEnd = false;
    /// Its rightmost sign is an opening bracket: read from the left, it would end with a bracket that opens nothing on
    /// it; read from the right, it begins with a bracket around the left-to-right letters after it, as a paragraph from
    /// the right sets the pair around a phrase of the other direction (Unicode's rule N0).
    bool opensAtItsRightEnd = false;
};

/// Whether the word is an initial, a capital letter and its stop, as in "by O. Henry": a name goes on after it.
bool isInitial(const PdfLineWord& word) {
    std::array<char32_t, 2> signs{};
    std::size_t count = 0;
    for (const PdfCharacter& character : word.characters) {
        if ((U_GET_GC_MASK(static_cast<UChar32>(character.code)) & U_GC_M_MASK) != 0)
            continue;
        if (count == signs.size())
            return false;
        signs[count++] = character.code;
    }
    return count == 2 && u_isupper(static_cast<UChar32>(signs[0])) && signs[1] == U'.';
}

/// The characters that stand furthest along the line towards one of its ends, the outermost first.
struct Ends {
    std::array<const PdfCharacter*, 3> outermost = {};
    /// The word of the outermost one.
    const PdfLineWord* word = nullptr;

    void take(const PdfCharacter& character, const PdfLineWord& word, bool right) {
        const auto further = [right](const PdfCharacter& a, const PdfCharacter* b) {
            return !b || (right ? a.box.right > b->box.right : a.box.left < b->box.left);
        };
        const auto at = std::ranges::find_if(outermost, [&](const PdfCharacter* c) { return further(character, c); });
        if (at == outermost.end())
            return;
        if (at == outermost.begin())
            this->word = &word;
        std::shift_right(at, outermost.end(), 1);
        *at = &character;
    }
    /// Whether a sentence ends there: a stop beside a letter, or beside a bracket that closes the words before it,
    /// which may show either way round. The stop of an initial ends no sentence: both letters beside it, of the left-
    /// to-right direction, give it theirs (Unicode's rule N1), so it stands at the right end of a line broken after it
    /// whichever way the paragraph reads.
    bool stops() const {
        if (!outermost[0] || !outermost[1] || !isStop(outermost[0]->code) || isInitial(*word))
            return false;
        const bool bracket = u_getIntPropertyValue(static_cast<UChar32>(outermost[1]->code),
                                                   UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE;
        const PdfCharacter* letter = bracket ? outermost[2] : outermost[1];
        return letter && strongDirectionOf(letter->code) != Strong::None;
    }
};

bool holdsRightToLeft(const PdfLine& line) {
    // No letter before the Hebrew block reads from the right.
    constexpr char32_t firstRightToLeft = 0x0590;
    return std::ranges::any_of(line.words, [](const PdfLineWord& word) {
        return std::ranges::any_of(
            word.characters, [](const PdfCharacter& c) { return c.code >= firstRightToLeft && isRightToLeft(c.code); });
    });
}

UBidiPairedBracketType bracketTypeOf(char32_t code) {
    return static_cast<UBidiPairedBracketType>(
        u_getIntPropertyValue(static_cast<UChar32>(code), UCHAR_BIDI_PAIRED_BRACKET_TYPE));
}

/// Whether the line's brackets, as the file's text map gives them and as they stand from left to right, are turned
/// about around left-to-right letters, as a run read from the right shows the text's own brackets: a paragraph that
/// reads from the right gives a pair around a phrase of the other direction its own direction (Unicode's rule N0),
/// pairing them within the paragraph, not the line, and so does a bracket of such a pair that the line's end parts
/// from the other. So a closing bracket stands before the letters that it closes, touching the first, and an opening
/// one after those that it opens, touching the last or the stop or comma after it; one whose other half is on another
/// line has a right-to-left letter beyond it, where the paragraph's words of its own direction go on. A text map that
/// gives the glyphs drawn, mirrored, shows such brackets as a line from the left would, and tells nothing.
bool turnsBracketsAbout(const PdfLine& line) {
    const auto bracket = [](const PdfCharacter& c) { return bracketTypeOf(c.code) != U_BPT_NONE; };
    if (std::ranges::none_of(line.words,
                             [&](const PdfLineWord& word) { return std::ranges::any_of(word.characters, bracket); }))
        return false;
    struct Standing {
        char32_t code;
        double middle;
        std::size_t word;
    };
    std::vector<Standing> standing;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        const std::size_t first = standing.size();
        for (const PdfCharacter& character : line.words[w].characters)
            standing.push_back({character.code, (character.box.left + character.box.right) / 2, w});
        std::stable_sort(standing.begin() + static_cast<std::ptrdiff_t>(first), standing.end(),
                         [](const Standing& a, const Standing& b) { return a.middle < b.middle; });
    }
    // Two units side by side touch where no space parts them.
    const auto touch = [&](std::size_t left, std::size_t right) {
        return standing[left].word == standing[right].word || !line.words[standing[left].word].spaceAfter;
    };
    const auto leftToRightLetter = [&](std::size_t at) {
        return at < standing.size() && strongDirectionOf(standing[at].code) == Strong::LeftToRight;
    };
    // The direction of the first letter beyond a unit, towards the line's right end or its left.
    const auto letterBeyond = [&](std::size_t at, bool right) {
        for (auto i = static_cast<std::ptrdiff_t>(at) + (right ? 1 : -1); i >= 0 && i < std::ssize(standing);
             i += right ? 1 : -1) {
            const Strong strong = strongDirectionOf(standing[static_cast<std::size_t>(i)].code);
            if (strong != Strong::None)
                return strong;
        }
        return Strong::None;
    };
    // What an opening bracket at `at` stands after: the letter before it, or the one before the stop or the comma that
    // ends that letter's word, touching both, as after the initial in "(The Gift of the Magi by O.".
    const auto lastOpened = [&](std::size_t at) {
        const std::size_t sign = at - 1;
        const bool ends = isStop(standing[sign].code) || standing[sign].code == U',';
        return ends && sign > 0 && touch(sign - 1, sign) ? sign - 1 : sign;
    };
    // The closing bracket before the letters that the line shows last, with no right-to-left letter after it.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t closing = none;
    for (std::size_t at = 0; at < standing.size(); ++at) {
        const Standing& unit = standing[at];
        const UBidiPairedBracketType type = bracketTypeOf(unit.code);
        const bool atWordStart = at == 0 || !touch(at - 1, at);
        const bool atWordEnd = at + 1 == standing.size() || !touch(at, at + 1);
        if (type == U_BPT_CLOSE && atWordStart && leftToRightLetter(at + 1) && touch(at, at + 1)) {
            if (letterBeyond(at, false) == Strong::RightToLeft)
                return true;
            closing = at;
        } else if (type == U_BPT_OPEN && atWordEnd && at > 0 && leftToRightLetter(lastOpened(at)) &&
                   touch(at - 1, at)) {
            if (letterBeyond(at, true) == Strong::RightToLeft)
                return true;
            if (closing != none &&
                u_getBidiPairedBracket(static_cast<UChar32>(unit.code)) == static_cast<UChar32>(standing[closing].code))
                return true;
        } else if (strongDirectionOf(unit.code) == Strong::RightToLeft) {
            closing = none;
        }
    }
    return false;
}

/// Whether an opening bracket stands nearer to the line's left end than any right-to-left letter or closing bracket.
bool opensAtLeft(const PdfLine& line) {
    thread_local std::vector<const PdfCharacter*> standing;
    for (const PdfLineWord& word : line.words) {
        standing.clear();
        for (const PdfCharacter& character : word.characters)
            standing.push_back(&character);
        std::ranges::stable_sort(standing, {}, [](const PdfCharacter* c) { return c->box.middle(); });
        for (const PdfCharacter* character : standing) {
            const UBidiPairedBracketType type = bracketTypeOf(character->code);
            if (type != U_BPT_NONE)
                return type == U_BPT_OPEN;
            if (strongDirectionOf(character->code) == Strong::RightToLeft)
                return false;
        }
    }
    return false;
}

/// Whether the line's first character from the left is an opening bracket.
bool opensAtItsLeftEnd(const PdfLine& line) {
    const std::vector<PdfCharacter>& first = line.words.front().characters;
    const auto leftmost = std::ranges::min_element(first, {}, [](const PdfCharacter& c) { return c.box.middle(); });
    return leftmost != first.end() && bracketTypeOf(leftmost->code) == U_BPT_OPEN;
}

/// A line whose words are turned tells nothing.
std::optional<Told> toldBy(const PdfLine& line) {
    if (line.words.empty() || line.words.front().characters.empty() || line.words.front().rotation != 0)
        return std::nullopt;
    Told told{.extent = line.words.front().characters.front().box, .size = line.words.front().fontSize};
    Strong leftmost = Strong::None;
    Strong rightmost = Strong::None;
    double leftmostAt = 0;
    double rightmostAt = 0;
    Ends leftEnd;
    Ends rightEnd;
    for (const PdfLineWord& word : line.words) {
        for (const PdfCharacter& character : word.characters) {
            if (!std::isfinite(character.box.width() + character.box.height()))
                continue;
            told.extent = told.extent.enclosing(character.box);
            // A mark stands over its letter, wherever the file puts it: beside a stop it is no letter that the stop
            // ends, as the points of Hebrew's last letter before its stop are not.
            if ((U_GET_GC_MASK(static_cast<UChar32>(character.code)) & U_GC_M_MASK) == 0) {
                leftEnd.take(character, word, false);
                rightEnd.take(character, word, true);
            }
            const Strong strong = strongDirectionOf(character.code);
            if (strong == Strong::None)
                continue;
            told.holdsRightToLeft = told.holdsRightToLeft || strong == Strong::RightToLeft;
            told.holdsLeftToRight = told.holdsLeftToRight || strong == Strong::LeftToRight;
            if (leftmost == Strong::None || character.box.left < leftmostAt) {
                leftmost = strong;
                leftmostAt = character.box.left;
            }
            if (rightmost == Strong::None || character.box.right > rightmostAt) {
                rightmost = strong;
                rightmostAt = character.box.right;
            }
        }
    }
    told.atLeft = leftmost;
    told.atRight = rightmost;
    told.readsFromTheRight =
        told.holdsRightToLeft &&
        (drawnFromTheRight(line) || (leftmost == Strong::RightToLeft && rightmost == Strong::RightToLeft));
    if (rightEnd.stops() != leftEnd.stops())
        told.stop = rightEnd.stops() ? LineDirection::FromTheLeft : LineDirection::FromTheRight;
    told.turnsBracketsAbout = told.holdsLeftToRight && turnsBracketsAbout(line);
    told.opensAtLeft = told.holdsRightToLeft && opensAtLeft(line);
    told.spaceAtLeft = line.spaceDrawnAtStart;
    told.opensAtItsLeftEnd = told.holdsLeftToRight && opensAtItsLeftEnd(line);
    told.opensAtItsRightEnd =
        told.holdsLeftToRight && rightEnd.outermost[0] && bracketTypeOf(rightEnd.outermost[0]->code) == U_BPT_OPEN;
    return told;
}

/// Whether the second line may go on with the paragraph of the first, drawn just before or after it: it stands in a
/// column with it, near it and in much the same size.
bool mayShareParagraph(const Told& a, const Told& b) {
    const double height = std::max(a.extent.height(), b.extent.height());
    const bool inColumn = a.extent.left < b.extent.right && b.extent.left < a.extent.right;
    const bool near =
        std::abs((a.extent.top + a.extent.bottom) - (b.extent.top + b.extent.bottom)) / 2 <= furthestLine * height;
    return inColumn && near && std::abs(a.size - b.size) <= sameSize * std::max(a.size, b.size);
}

/// Whether two lines stand one above the other in a column, aligned at the side where lines of that direction begin,
/// as lines of a paragraph set ragged do, and, unless `eitherEnd`, not aligned at the other side as those of a
/// justified one are.
bool setTogether(const Told& a, const Told& b, LineDirection direction, bool eitherEnd = false) {
    const double size = std::max(a.size, b.size);
    const double rights = std::abs(a.extent.right - b.extent.right);
    const double lefts = std::abs(a.extent.left - b.extent.left);
    const bool fromTheRight = direction == LineDirection::FromTheRight;
    return mayShareParagraph(a, b) && (fromTheRight ? rights : lefts) <= sameEdge * size &&
           (eitherEnd || (fromTheRight ? lefts : rights) >= otherEdge * size);
}

/// Whether the second line, under the first, begins at the side where lines of that direction begin, in line with the
/// first or out beyond it by no more than an indent, as a paragraph's second line stands under its indented first.
bool beginsUnder(const Told& above, const Told& line, LineDirection direction) {
    const double size = std::max(above.size, line.size);
    const double beyond = direction == LineDirection::FromTheRight ? line.extent.right - above.extent.right
                                                                   : above.extent.left - line.extent.left;
    return mayShareParagraph(above, line) && beyond >= -sameEdge * size && beyond <= widestIndent * size;
}

/// Whether two lines stand one above the other in a column with both of their ends in line, as the lines of a
/// justified paragraph do.
bool justifiedTogether(const Told& a, const Told& b) {
    const double size = std::max(a.size, b.size);
    return mayShareParagraph(a, b) && std::abs(a.extent.right - b.extent.right) <= justifiedEdge * size &&
           std::abs(a.extent.left - b.extent.left) <= justifiedEdge * size;
}

/// The side that a short line under a justified one stands against, as the last line of a paragraph stands against
/// the side where its lines begin. A line that ends within an indent of the margin is taken for a last line only
/// where a sentence ends there.
LineDirection sideSetAgainst(const Told& full, const Told& last) {
    if (!mayShareParagraph(full, last))
        return LineDirection::Unknown;
    const double size = std::max(full.size, last.size);
    const auto shortBy = [&](double gap, LineDirection side) {
        return gap > widestIndent * size || (gap > otherEdge * size && last.stop == side);
    };
    const double leftGap = last.extent.left - full.extent.left;
    const double rightGap = full.extent.right - last.extent.right;
    if (std::abs(leftGap) <= sameEdge * size && shortBy(rightGap, LineDirection::FromTheLeft))
        return LineDirection::FromTheLeft;
    if (std::abs(rightGap) <= sameEdge * size && shortBy(leftGap, LineDirection::FromTheRight))
        return LineDirection::FromTheRight;
    return LineDirection::Unknown;
}

/// Gives each justified paragraph the direction that its last line tells, standing against the side where its lines
/// begin, to every line of it, whichever letters the line holds. Where its last line is full, or on the next page, its
/// lines are left to tell their own.
void markJustifiedParagraphs(std::vector<PdfLine>& lines, const std::vector<std::optional<Told>>& told) {
    const auto together = [&](std::size_t at) {
        return at + 1 < lines.size() && told[at] && told[at + 1] && justifiedTogether(*told[at], *told[at + 1]);
    };
    for (std::size_t start = 0; start < lines.size();) {
        if (!together(start)) {
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        while (together(end))
            ++end;
        std::size_t last = end;
        LineDirection direction = LineDirection::Unknown;
        if (end + 1 < lines.size() && told[end + 1]) {
            direction = sideSetAgainst(*told[end], *told[end + 1]);
            if (direction != LineDirection::Unknown)
                last = end + 1;
        }
        // The short line's own stop, standing at the other side after a letter of the direction that it tells, tells
        // its paragraph's direction before the side that the line stands against: the office suite sets a
        // right-to-left paragraph asked to begin at its start flush left, and two of its ragged lines may end alike.
        if (last > end) {
            const Told& shortLine = *told[last];
            const bool holdsItsLetters =
                shortLine.stop == LineDirection::FromTheRight ? shortLine.holdsRightToLeft : shortLine.holdsLeftToRight;
            if (shortLine.stop != LineDirection::Unknown && shortLine.stop != direction && holdsItsLetters)
                direction = shortLine.stop;
        }
        // A line whose stop stands at the other side ends a paragraph of the other direction, whose last line is full:
        // the paragraph that the short line ends begins under it.
        std::size_t first = start;
        for (std::size_t at = last; direction != LineDirection::Unknown && at-- > start;) {
            if (told[at]->stop != LineDirection::Unknown && told[at]->stop != direction) {
                first = at + 1;
                break;
            }
        }
        // A paragraph of right-to-left letters alone reads from the right, as its first strong letter tells, though it
        // be set against the left, as the office suite sets one asked to begin at its start without a direction of its
        // own: a comma at a line's left end follows the word before it, as the letters on both sides of it give it
        // their direction (Unicode's rule N1), and reads after that word.
        // So does one whose first line holds right-to-left letters alone, under the end of the paragraph before or atop
        // its column: its first strong letter is one of them. Two ragged lines of a paragraph that the suite sets so
        // may end alike at both sides, over a short line of English.
        const auto rightToLeftAlone = [&](std::size_t at) {
            return told[at]->holdsRightToLeft && !told[at]->holdsLeftToRight;
        };
        const bool beginsParagraph = first == 0 || !told[first - 1] ||
                                     told[first - 1]->stop != LineDirection::Unknown ||
                                     !mayShareParagraph(*told[first - 1], *told[first]);
        if (direction == LineDirection::FromTheLeft &&
            ((beginsParagraph && rightToLeftAlone(first)) ||
             std::ranges::all_of(std::views::iota(first, last + 1), rightToLeftAlone)))
            direction = LineDirection::FromTheRight;
        if (direction != LineDirection::Unknown) {
            for (std::size_t at = first; at <= last; ++at)
                lines[at].paragraph = direction;
        }
        start = last + 1;
    }
}

/// A paragraph takes the direction of its first strong letter where the producer gives it none, as Pango sets each
/// paragraph: one whose text begins with Latin words in brackets reads from the left as a whole, its right-to-left
/// words in runs of their own, and is set from the left. Its first line shows that opening bracket at its left end,
/// before a Latin letter, where a paragraph read from the right would show it turned about, at the phrase's right
/// end (Unicode's rule N0 gives a pair around a phrase of the other direction the paragraph's direction, from the
/// start of the paragraph before it). Only a page whose text map gives the text's own brackets shows it: another
/// line of it turns them about; a text map that gives the glyphs drawn, mirrored, shows a phrase at the left end of
/// a line read from the right in its brackets the same way.
void markParagraphsBegunFromTheLeft(std::vector<PdfLine>& lines, const std::vector<std::optional<Told>>& told) {
    if (std::ranges::none_of(told, [](const std::optional<Told>& line) { return line && line->turnsBracketsAbout; }))
        return;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (told[at] && told[at]->opensAtItsLeftEnd) {
            lines[at].paragraph = LineDirection::FromTheLeft;
            lines[at].beginsFromTheLeft = true;
        }
    }
}

/// The cells of a table's row: the words, in the order in which they stand, that begin each but the first, and the
/// extent of each along the line.
struct Cells {
    std::vector<std::size_t> starts;
    std::vector<PdfRect> extents;
    /// Which end of the row the file draws its cells from, one after the other: an office suite draws a table's cells
    /// in the order of its columns, from its left for a table of the left-to-right direction, whichever way the words
    /// in them read. Unknown where it draws them otherwise.
    LineDirection drawnFrom = LineDirection::Unknown;
};

/// A line's words parted by gaps as wide as a table's between its cells, where the file draws no space. None where no
/// gap parts them.
Cells cellsOf(const PdfLine& line) {
    Cells cells;
    if (line.words.empty() || line.words.front().rotation != 0)
        return cells;
    std::vector<std::pair<std::size_t, std::size_t>> drawn;
    // How many more of the words within a cell the file draws right before the one on their left than right after it.
    std::ptrdiff_t wordsFromTheRight = 0;
    for (std::size_t at = 0; at < line.words.size(); ++at) {
        const PdfLineWord& word = line.words[at];
        const PdfRect extent = extentOf(word);
        const bool parted =
            at > 0 && !line.words[at - 1].spaceDrawn &&
            extent.left - cells.extents.back().right >= cellGap * std::min(word.fontSize, line.words[at - 1].fontSize);
        if (at == 0 || parted) {
            if (at > 0)
                cells.starts.push_back(at);
            cells.extents.push_back(extent);
            drawn.emplace_back(word.drawn, word.drawn);
            continue;
        }
        cells.extents.back() = cells.extents.back().enclosing(extent);
        const std::size_t before = line.words[at - 1].drawn;
        wordsFromTheRight += word.drawn + 1 == before ? 1 : before + 1 == word.drawn ? -1 : 0;
        drawn.back() = {std::min(drawn.back().first, word.drawn), std::max(drawn.back().second, word.drawn)};
    }
    if (cells.starts.empty())
        return cells;
    // Each cell drawn wholly before the next along the row, or wholly after it.
    const auto notBefore = [](const auto& a, const auto& b) { return a.second >= b.first; };
    const auto notAfter = [](const auto& a, const auto& b) { return b.second >= a.first; };
    // A producer that draws the words of each cell from the right, and the cells from the left, draws a row of
    // right-to-left text between tabs as it draws a table of the left-to-right direction, each cell a run of its own,
    // as Pango draws both: it tells nothing of the row's direction.
    if (std::ranges::adjacent_find(drawn, notBefore) == drawn.end())
        cells.drawnFrom = wordsFromTheRight > 0 ? LineDirection::Unknown : LineDirection::FromTheLeft;
    else if (std::ranges::adjacent_find(drawn, notAfter) == drawn.end())
        cells.drawnFrom = LineDirection::FromTheRight;
    return cells;
}

/// Whether two lines are rows of one table: as many cells in each, drawn from the same end, each in the column of the
/// other's cell of its place.
bool sameTable(const Cells& a, const Cells& b) {
    if (a.drawnFrom == LineDirection::Unknown || a.drawnFrom != b.drawnFrom || a.extents.size() != b.extents.size())
        return false;
    for (std::size_t at = 0; at < a.extents.size(); ++at) {
        const PdfRect& one = a.extents[at];
        const PdfRect& other = b.extents[at];
        if (one.right <= other.left || other.right <= one.left)
            return false;
        if (at + 1 < a.extents.size() && (one.right >= b.extents[at + 1].left || other.right >= a.extents[at + 1].left))
            return false;
    }
    return true;
}

/// Gives each row of a table whose rows beside it show its columns the direction in which the file draws its cells,
/// which is the table's, whatever the words in its cells tell.
void markTableRows(std::vector<PdfLine>& lines) {
    std::vector<Cells> cells;
    cells.reserve(lines.size());
    for (const PdfLine& line : lines)
        cells.push_back(cellsOf(line));
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const bool row = (at > 0 && sameTable(cells[at], cells[at - 1])) ||
                         (at + 1 < lines.size() && sameTable(cells[at], cells[at + 1]));
        if (!row)
            continue;
        lines[at].paragraph = cells[at].drawnFrom;
        lines[at].cellStarts = std::move(cells[at].starts);
    }
}

} // namespace

void markParagraphDirections(std::vector<PdfLine>& lines) {
    // Most pages hold no letter that reads from the right, and every line of theirs reads from the left.
    if (std::ranges::none_of(lines, holdsRightToLeft))
        return;
    std::vector<std::optional<Told>> told;
    told.reserve(lines.size());
    for (const PdfLine& line : lines)
        told.push_back(toldBy(line));

    // A stop tells its line, and the lines above it back to the one that ends the paragraph before, which a stop ends
    // as well: the lines of a paragraph, but for its last, are drawn before the last. Only a line that holds letters of
    // both directions takes it: a line of one script reads in its own direction whichever way it goes, and shows as
    // its script does.
    LineDirection below = LineDirection::Unknown;
    for (std::size_t at = lines.size(); at-- > 0;) {
        if (!told[at]) {
            below = LineDirection::Unknown;
            continue;
        }
        if (told[at]->stop != LineDirection::Unknown)
            below = told[at]->stop;
        else if (at + 1 >= lines.size() || !told[at + 1] || !mayShareParagraph(*told[at], *told[at + 1]))
            below = LineDirection::Unknown;
        if (told[at]->holdsRightToLeft && told[at]->holdsLeftToRight)
            lines[at].paragraph = below;
        if (told[at]->turnsBracketsAbout && lines[at].paragraph == LineDirection::Unknown)
            lines[at].paragraph = LineDirection::FromTheRight;
    }
    // A line of one script whose own stop stands where the lines of the other direction end, as a Hebrew word's stop
    // does that ends an English sentence on the line under its English words, reads in that direction where the line
    // above it goes on with the sentence in that direction's letters, at the side where they begin: in line with it, or
    // out beyond it by an indent, as under a paragraph's first line. So do the lines of its own script above it that
    // stand so between it and that line, as a right-to-left paragraph's last sentence of English over several lines.
    for (std::size_t at = 1; at < lines.size(); ++at) {
        if (!told[at] || told[at]->stop == LineDirection::Unknown)
            continue;
        const Told& line = *told[at];
        const bool fromTheLeft = line.stop == LineDirection::FromTheLeft;
        if (line.holdsRightToLeft == line.holdsLeftToRight || line.holdsRightToLeft != fromTheLeft)
            continue;
        std::size_t top = at;
        const auto sameScript = [&](const Told& other) {
            return other.stop == LineDirection::Unknown && other.holdsRightToLeft == line.holdsRightToLeft &&
                   other.holdsLeftToRight == line.holdsLeftToRight;
        };
        while (top > 1 && told[top - 1] && sameScript(*told[top - 1]) &&
               lines[top - 1].paragraph == LineDirection::Unknown && beginsUnder(*told[top - 1], *told[top], line.stop))
            --top;
        if (!told[top - 1] || told[top - 1]->stop != LineDirection::Unknown)
            continue;
        const Told& above = *told[top - 1];
        const bool aboveReadsSo = lines[top - 1].paragraph == line.stop ||
                                  (lines[top - 1].paragraph == LineDirection::Unknown &&
                                   above.holdsLeftToRight == fromTheLeft && above.holdsRightToLeft != fromTheLeft);
        if (aboveReadsSo && beginsUnder(above, *told[top], line.stop)) {
            for (std::size_t under = top; under <= at; ++under)
                lines[under].paragraph = line.stop;
        }
    }

    // A line that its paragraph tells reads in its paragraph's direction; a line of right-to-left letters at both ends
    // reads from the right where it tells nothing.
    const auto readsFromTheRight = [&](std::size_t at) {
        return told[at] && (lines[at].paragraph == LineDirection::FromTheRight ||
                            (told[at]->readsFromTheRight && lines[at].paragraph == LineDirection::Unknown));
    };
    const auto readsFromTheLeft = [&](std::size_t at) {
        return told[at] && lines[at].paragraph == LineDirection::FromTheLeft;
    };
    // Forward, then back, so that a paragraph's first line may tell those after it and its last those before it. A line
    // that ends with a stop may end its paragraph, and tells nothing of the line under it. A line of letters of the
    // other direction alone takes its paragraph's direction where a phrase of its script runs on into it from the line
    // beside, so that it does not part its paragraph; it reads as its letters do. So does a line of English alone under
    // one that reads from the right whose stop stands at its left end, as the end of a right-to-left paragraph sets the
    // stop after an English phrase in parentheses, also under the paragraph's first line indented, or in line with the
    // line above at its left end, as the lines of such a paragraph set flush left stand; and so does one that goes on
    // inside a bracket that the line above leaves open at its end, or that the line opens at its own right end. The
    // lines that a phrase runs on between may stand in line at either end, as those of a right-to-left paragraph that
    // an office suite, asked to begin it at its start, sets flush left do.
    for (const bool forward : {true, false}) {
        for (std::size_t step = 1; step < lines.size(); ++step) {
            const std::size_t at = forward ? step : lines.size() - 1 - step;
            const std::size_t beside = forward ? at - 1 : at + 1;
            const std::size_t above = std::min(at, beside);
            if (!told[at] || !told[beside] || lines[at].paragraph != LineDirection::Unknown ||
                told[above]->stop != LineDirection::Unknown)
                continue;
            const Told& line = *told[at];
            const Told& next = *told[beside];
            // Where the line beside ends towards this one, in a paragraph from the right and in one from the left.
            const Strong towardsFromTheRight = forward ? next.atLeft : next.atRight;
            const Strong towardsFromTheLeft = forward ? next.atRight : next.atLeft;
            const bool mixed = line.holdsRightToLeft && line.holdsLeftToRight;
            const bool leftToRightAlone = line.holdsLeftToRight && !line.holdsRightToLeft;
            const bool rightToLeftAlone = line.holdsRightToLeft && !line.holdsLeftToRight;
            if (mixed && !line.readsFromTheRight && readsFromTheRight(beside) &&
                setTogether(line, next, LineDirection::FromTheRight))
                lines[at].paragraph = LineDirection::FromTheRight;
            else if (leftToRightAlone && readsFromTheRight(beside) &&
                     ((towardsFromTheRight == Strong::LeftToRight &&
                       (setTogether(line, next, LineDirection::FromTheRight, true) ||
                        setTogether(line, next, LineDirection::FromTheLeft, true))) ||
                      (line.stop == LineDirection::FromTheRight &&
                       (forward ? beginsUnder(next, line, LineDirection::FromTheRight) ||
                                      setTogether(line, next, LineDirection::FromTheLeft, true)
                                : setTogether(line, next, LineDirection::FromTheRight, true))) ||
                      (forward && (next.opensAtLeft || line.opensAtItsRightEnd) && mayShareParagraph(next, line)) ||
                      (line.spaceAtLeft && setTogether(line, next, LineDirection::FromTheLeft, true))))
                lines[at].paragraph = LineDirection::FromTheRight;
            else if (rightToLeftAlone && towardsFromTheLeft == Strong::RightToLeft && readsFromTheLeft(beside) &&
                     setTogether(line, next, LineDirection::FromTheLeft, true))
                lines[at].paragraph = LineDirection::FromTheLeft;
        }
    }
    markJustifiedParagraphs(lines, told);
    markParagraphsBegunFromTheLeft(lines, told);
    markTableRows(lines);
}

} // namespace ust
