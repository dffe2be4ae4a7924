#include "office/pdf_reading_order.h"

#include "office/pdf_words.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

bool isMark(char32_t code) {
    return (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0;
}

bool isRightToLeft(char32_t code) {
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(code));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

/// How many letters on either side of where a loose mark stands are weighed as its own.
constexpr std::ptrdiff_t nearbyLetters = 3;

/// What the reader takes as one character: a letter with its vowel signs, points and marks, or a glyph that stands for
/// several letters. Its characters are in the order in which they are read.
struct Unit {
    std::vector<PdfCharacter> characters;
    PdfRect box;
    /// In the line, of its first character.
    std::size_t word;

    char32_t base() const {
        const auto found = std::ranges::find_if(characters, [](const PdfCharacter& c) { return !isMark(c.code); });
        return found == characters.end() ? characters.front().code : found->code;
    }
    bool onlyMarks() const {
        return std::ranges::all_of(characters, [](const PdfCharacter& c) { return isMark(c.code); });
    }
};

/// A mark that takes no room of its own may stand apart from its letter: Poppler puts it where the pen stands.
PdfRect boxOf(const std::vector<PdfCharacter>& characters) {
    std::optional<PdfRect> box;
    for (const bool marksToo : {false, true}) {
        for (const PdfCharacter& character : characters) {
            const bool counts = marksToo || !isMark(character.code) || character.box.width() > 0;
            if (counts && std::isfinite(character.box.width() + character.box.height()))
                box = box ? box->enclosing(character.box) : character.box;
        }
        if (box)
            return *box;
    }
    return characters.front().box;
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

/// Where the grapheme clusters of a word begin, as indexes of its characters.
void findClusterStarts(const std::vector<PdfCharacter>& characters, std::vector<bool>& starts) {
    starts.assign(characters.size(), true);
    if (std::ranges::all_of(characters, [](const PdfCharacter& c) { return c.code < 0x300 && c.code != '\r'; }))
        return;

    thread_local std::u16string text;
    thread_local std::vector<std::size_t> characterAt;
    text.clear();
    characterAt.clear();
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto code = static_cast<UChar32>(characters[i].code);
        const bool valid = code >= 0 && code <= 0x10FFFF && !U_IS_SURROGATE(code);
        UChar units[2];
        std::size_t length = 0;
        U16_APPEND_UNSAFE(units, length, valid ? code : 0xFFFD);
        text.append(units, units + length);
        characterAt.insert(characterAt.end(), length, i);
    }
    characterAt.push_back(characters.size());

    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator)
        iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (!iterator)
        return;
    ubrk_setText(iterator.get(), text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return;
    starts.assign(starts.size(), false);
    for (int32_t at = ubrk_first(iterator.get()); at != UBRK_DONE && at < std::ssize(text);
         at = ubrk_next(iterator.get()))
        starts[characterAt[static_cast<std::size_t>(at)]] = true;
}

std::vector<Unit> unitsOf(const PdfLine& line) {
    std::vector<Unit> units;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        const std::vector<PdfCharacter>& characters = line.words[w].characters;
        thread_local std::vector<bool> starts;
        findClusterStarts(characters, starts);
        const std::size_t firstUnit = units.size();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            // The letters of one glyph are read as the file gives them, whatever the direction of their script.
            if (units.size() == firstUnit || (starts[i] && !characters[i].continuesGlyph))
                units.push_back({.word = w});
            units.back().characters.push_back(characters[i]);
        }
    }
    for (Unit& unit : units)
        unit.box = boxOf(unit.characters);
    return units;
}

/// A mark that follows a right-to-left letter and stands at its far end or beyond it, or nearer another letter's
/// origin, belongs to that letter: some files give a mark before its letter, which stands to its right. It is taken
/// apart from the letter.
void loosenStrayMarks(std::vector<Unit>& units, int rotation) {
    if (std::ranges::none_of(units, [](const Unit& unit) { return unit.characters.size() > 1; }))
        return;
    std::vector<Unit> loosened;
    loosened.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit& unit = loosened.emplace_back(std::move(units[i]));
        if (unit.onlyMarks() || !isRightToLeft(unit.base()))
            continue;
        std::optional<PdfRect> letters;
        for (const PdfCharacter& character : unit.characters) {
            if (!isMark(character.code))
                letters = letters ? letters->enclosing(character.box) : character.box;
        }
        // A mark that takes no room stands at the origin of its letter, its left end. The units beside it are the one
        // read just before, with the marks taken from it, and the next.
        const Unit* before = loosened.size() > 1 ? &loosened[loosened.size() - 2] : nullptr;
        const Unit* after = i + 1 < units.size() ? &units[i + 1] : nullptr;
        const auto nearerElsewhere = [&](double at) {
            const double here = std::abs(at - startOf(*letters, rotation));
            for (const Unit* other : {before, after}) {
                if (other && isRightToLeft(other->base()) && std::abs(at - startOf(other->box, rotation)) < here)
                    return true;
            }
            return false;
        };
        std::vector<PdfCharacter> stray;
        std::erase_if(unit.characters, [&](const PdfCharacter& character) {
            const double middle = (startOf(character.box, rotation) + endOf(character.box, rotation)) / 2;
            const bool away = isMark(character.code) &&
                              (middle >= endOf(*letters, rotation) || middle < startOf(*letters, rotation) ||
                               (character.box.width() <= 0 && nearerElsewhere(middle)));
            if (away)
                stray.push_back(character);
            return away;
        });
        if (stray.empty())
            continue;
        unit.box = boxOf(unit.characters);
        const std::size_t word = unit.word;
        Unit& marks = loosened.emplace_back(Unit{.characters = std::move(stray), .word = word});
        marks.box = boxOf(marks.characters);
    }
    units = std::move(loosened);
}

/// Marks that Poppler gives apart from their letter join the one that they belong to. A mark stands where the pen
/// stood when it was drawn: after a right-to-left letter, at that letter's origin, its left end in the direction of
/// the line; after another, on it or at its end.
void joinLooseMarks(std::vector<Unit>& units, int rotation) {
    const auto middle = [rotation](const PdfRect& box) { return (startOf(box, rotation) + endOf(box, rotation)) / 2; };
    // The letters by where they start, looked up around where each mark stands.
    std::vector<std::size_t> hosts;
    for (std::size_t j = 0; j < units.size(); ++j) {
        if (!units[j].onlyMarks())
            hosts.push_back(j);
    }
    if (hosts.empty() || hosts.size() == units.size())
        return;
    std::ranges::stable_sort(hosts, {}, [&](std::size_t j) { return startOf(units[j].box, rotation); });
    const auto distance = [&](std::size_t j, double at) {
        const PdfRect& box = units[j].box;
        return isRightToLeft(units[j].base()) ? std::abs(at - startOf(box, rotation))
                                              : std::max({startOf(box, rotation) - at, at - endOf(box, rotation), 0.0});
    };
    std::vector<bool> joined(units.size(), false);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!units[i].onlyMarks())
            continue;
        const double at = middle(units[i].box);
        const auto near =
            std::ranges::lower_bound(hosts, at, {}, [&](std::size_t j) { return startOf(units[j].box, rotation); }) -
            hosts.begin();
        // The nearest letter starts just before or after the mark; the one that comes first on the line wins a tie.
        std::optional<std::size_t> host;
        double nearest = 0;
        for (auto k = std::max<std::ptrdiff_t>(near - nearbyLetters, 0);
             k < std::min<std::ptrdiff_t>(near + nearbyLetters, std::ssize(hosts)); ++k) {
            const std::size_t j = hosts[static_cast<std::size_t>(k)];
            const double away = distance(j, at);
            if (!host || away < nearest || (away == nearest && j < *host)) {
                host = j;
                nearest = away;
            }
        }
        Unit& letter = units[*host];
        letter.characters.insert(letter.characters.end(), units[i].characters.begin(), units[i].characters.end());
        joined[i] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!joined[i] && kept++ != i)
            units[kept - 1] = std::move(units[i]);
    }
    units.resize(kept);
}

/// A line of Latin letters, digits and signs alone, as most lines of a book are: each character is a letter of its
/// own that reads from the left, so the line reads as its characters stand, which is what the whole reading of a line
/// gives it.
bool isPlain(const PdfLine& line) {
    return std::ranges::all_of(line.words, [](const PdfLineWord& word) {
        return std::ranges::all_of(word.characters,
                                   [](const PdfCharacter& c) { return c.code < 0x300 && c.code != '\r'; });
    });
}

std::vector<PdfCharacter> plainReadingOrder(const PdfLine& line) {
    const int rotation = line.words.front().rotation;
    WordGaps& room = wordGaps();
    std::vector<PlacedUnit>& placed = room.placed;
    placed.clear();
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        const std::vector<PdfCharacter>& word = line.words[w].characters;
        for (std::size_t i = 0; i < word.size(); ++i)
            placed.push_back({startOf(word[i].box, rotation), endOf(word[i].box, rotation), w, &word[i]});
    }
    if (placed.empty())
        return {};
    // Where the file gives the letters in another order than that in which they stand.
    if (!std::ranges::is_sorted(placed, {}, &PlacedUnit::start))
        std::ranges::stable_sort(placed, {}, &PlacedUnit::start);
    // Each character is a unit of its own, with no gaps within.
    room.letterGaps.clear();
    findWordEnds(room, line);

    std::vector<PdfCharacter> read;
    read.reserve(placed.size() + line.words.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        read.push_back(*placed[i].character);
        if (i < room.ends.size() && room.ends[i])
            read.push_back({' ', placed[i].character->box});
    }
    return read;
}

/// A character of the same direction, for the bidirectional algorithm, which counts in UTF-16 units.
UChar standIn(char32_t code) {
    if (code < 0x10000 && !U_IS_SURROGATE(code))
        return static_cast<UChar>(code);
    switch (u_charDirection(static_cast<UChar32>(code))) {
    case U_LEFT_TO_RIGHT:
        return u'a';
    case U_RIGHT_TO_LEFT:
        return u'\u05D0';
    case U_RIGHT_TO_LEFT_ARABIC:
        return u'\u0627';
    case U_EUROPEAN_NUMBER:
        return u'0';
    case U_ARABIC_NUMBER:
        return u'\u0660';
    case U_DIR_NON_SPACING_MARK:
        return u'\u0300';
    case U_WHITE_SPACE_NEUTRAL:
        return u' ';
    default:
        return u'!';
    }
}

struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

/// Whether the file draws the line from its far end, as producers draw a right-to-left line as it is read: its first
/// letter drawn stands in the far half of the line.
bool drawnFromTheRight(const PdfLine& line) {
    if (line.words.size() < 2)
        return false;
    const int rotation = line.words.front().rotation;
    const auto first = std::ranges::find(line.words, std::size_t{0}, &PdfLineWord::drawn);
    if (first == line.words.end())
        return false;
    const PdfRect& letter = first->characters.front().box;
    double start = startOf(line.words.front().characters.front().box, rotation);
    for (const PdfCharacter& character : line.words.front().characters)
        start = std::min(start, startOf(character.box, rotation));
    double end = start;
    for (const PdfCharacter& character : line.words.back().characters)
        end = std::max(end, endOf(character.box, rotation));
    return startOf(letter, rotation) + endOf(letter, rotation) > start + end;
}

/// For text in the order in which it stands, the order in which it is read, by the inverse of the bidirectional
/// algorithm: the text that the algorithm would show as it stands. Empty when it cannot tell.
std::vector<int32_t> readingIndexes(const std::u16string& shown, UBiDiLevel paragraphLevel) {
    thread_local std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // In a right-to-left line, a number that follows Latin words or stands alone keeps its own order, and a run of
    // Latin words and numbers reads as it stands. In a left-to-right one, a number beside right-to-left words belongs
    // to them, as the direct algorithm sets it.
    ubidi_setReorderingMode(bidi.get(), paragraphLevel == 1 ? UBIDI_REORDER_INVERSE_NUMBERS_AS_L
                                                            : UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    ubidi_setPara(bidi.get(), shown.data(), static_cast<int32_t>(shown.size()), paragraphLevel, nullptr, &status);
    std::vector<int32_t> indexes(shown.size());
    if (U_SUCCESS(status) && ubidi_getResultLength(bidi.get()) == std::ssize(shown))
        ubidi_getVisualMap(bidi.get(), indexes.data(), &status);
    return U_SUCCESS(status) ? indexes : std::vector<int32_t>();
}

/// Turns units in the order in which they stand into the order in which they are read. A line that the file draws from
/// its right end is read from the right. Otherwise the line is read in the direction of its first strong letter;
/// where either direction would give text that begins with a letter of its own direction, the direction of most of
/// the letters wins, a tie going left to right.
/// `readFromTheRight` tells which it chose.
std::vector<std::size_t> readingOrderOf(const std::u16string& shown, bool rightToLeft, bool& readFromTheRight) {
    readFromTheRight = false;
    std::vector<std::size_t> order(shown.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (std::ranges::none_of(shown, [](UChar unit) {
            const UCharDirection direction = u_charDirection(unit);
            return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
        }))
        return order;

    std::optional<std::vector<int32_t>> chosen;
    std::vector<int32_t> candidates[2];
    bool fits[2] = {};
    for (const UBiDiLevel level : {0, 1}) {
        candidates[level] = readingIndexes(shown, level);
        if (candidates[level].size() != shown.size())
            return order;
        std::u16string read;
        for (const int32_t index : candidates[level])
            read += shown[static_cast<std::size_t>(index)];
        const UBiDiDirection first = ubidi_getBaseDirection(read.data(), static_cast<int32_t>(read.size()));
        fits[level] = (first == UBIDI_RTL) == (level == 1);
    }
    UBiDiLevel level = rightToLeft || (fits[1] && !fits[0]) ? 1 : 0;
    if (!rightToLeft && fits[0] == fits[1]) {
        std::ptrdiff_t balance = 0;
        for (const UChar unit : shown) {
            const UCharDirection direction = u_charDirection(unit);
            balance += direction == U_LEFT_TO_RIGHT                                          ? -1
                       : direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ? 1
                                                                                             : 0;
        }
        level = balance > 0 ? 1 : 0;
    }
    readFromTheRight = level == 1;
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::size_t>(candidates[level][i]);
    return order;
}

} // namespace

std::vector<PdfCharacter> readingOrder(const PdfLine& line, bool* readFromTheRight) {
    bool fromTheRight = false;
    if (!readFromTheRight)
        readFromTheRight = &fromTheRight;
    *readFromTheRight = false;
    if (line.words.empty())
        return {};
    if (isPlain(line))
        return plainReadingOrder(line);
    const int rotation = line.words.front().rotation;
    std::vector<Unit> units = unitsOf(line);
    if (units.empty())
        return {};
    loosenStrayMarks(units, rotation);
    joinLooseMarks(units, rotation);
    // Where the file gives the letters, as some do right-to-left ones, in another order than that in which they stand.
    // A letter that a font sets without a width of its own, as some set the alef of a lam-alef at the lam's far end,
    // stands where its middle is.
    std::ranges::stable_sort(
        units, {}, [rotation](const Unit& unit) { return startOf(unit.box, rotation) + endOf(unit.box, rotation); });

    WordGaps& room = wordGaps();
    room.placed.clear();
    room.letterGaps.clear();
    for (const Unit& unit : units) {
        room.placed.push_back({startOf(unit.box, rotation), endOf(unit.box, rotation), unit.word});
        const PdfCharacter* previous = nullptr;
        for (const PdfCharacter& character : unit.characters) {
            if (character.box.width() <= 0)
                continue;
            if (previous)
                room.letterGaps.push_back(startOf(character.box, rotation) - endOf(previous->box, rotation));
            previous = &character;
        }
    }
    findWordEnds(room, line);
    const std::vector<bool>& ends = room.ends;
    // What stands on the line: each unit, and a space after each that ends a word.
    struct Shown {
        std::size_t unit;
        bool space;
    };
    std::vector<Shown> shown;
    std::u16string standIns;
    for (std::size_t i = 0; i < units.size(); ++i) {
        standIns += standIn(units[i].base());
        shown.push_back({i, false});
        if (i < ends.size() && ends[i]) {
            standIns += u' ';
            shown.push_back({i, true});
        }
    }

    std::vector<PdfCharacter> read;
    for (const std::size_t index :
         readingOrderOf(standIns, drawnFromTheRight(line) || line.inRightToLeftParagraph, *readFromTheRight)) {
        const Unit& unit = units[shown[index].unit];
        if (shown[index].space)
            read.push_back({' ', unit.box});
        else
            read.insert(read.end(), unit.characters.begin(), unit.characters.end());
    }
    return read;
}

} // namespace ust
