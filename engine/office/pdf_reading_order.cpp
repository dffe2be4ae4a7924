#include "office/pdf_reading_order.h"

#include "office/letter_direction.h"
#include "office/pdf_pre_base_signs.h"
#include "office/pdf_spaceless.h"
#include "office/pdf_words.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace ust {
namespace {

using platform::PdfCharacter;
using platform::PdfRect;

/// How many letters on either side of where a loose mark stands are weighed as its own.
constexpr std::ptrdiff_t nearbyLetters = 3;
/// As a part of the font size: how wide a letter drawn without a width of its own is at most, as rounding leaves it.
constexpr double zeroWidth = 0.01;

/// What the reader takes as one character: a letter with its vowel signs, points and marks, or a glyph that stands for
/// several letters. Its characters are in the order in which they are read.
struct Unit {
    std::vector<PdfCharacter> characters;
    PdfRect box;
    /// In the line, of its first character.
    std::size_t word;
    /// Its place in the order in which the file draws the line's units.
    std::size_t drawnAt = 0;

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

/// A zero-width non-joiner, which shows nothing but keeps the letters on either side of it from joining.
bool isNonJoiner(const PdfCharacter& character) {
    return character.code == U'\u200C';
}

std::vector<Unit> unitsOf(const PdfLine& line) {
    std::vector<Unit> units;
    // The signs that end a word and are drawn before the consonant that begins the next, which Poppler may take for a
    // word of its own.
    thread_local std::vector<PdfCharacter> carried;
    carried.clear();
    // The characters that begin a word that are a reph, or the form of a consonant under another, drawn on the end of
    // the word drawn before it, which reads them: such a glyph with no advance of its own, taken for a word of its
    // own, may stand after the word that follows.
    std::size_t rephWord = line.words.size();
    std::size_t taken = 0;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        const PdfLineWord& word = line.words[w];
        const std::vector<PdfCharacter>* given = &word.characters;
        thread_local std::vector<PdfCharacter> reordered;
        const bool nextDrawn = w + 1 < line.words.size() && line.words[w + 1].drawn == word.drawn + 1;
        const std::size_t signs =
            nextDrawn ? preBaseSignsAtTheEnd(word.characters, line.words[w + 1].characters, word.rotation) : 0;
        const std::size_t skipped = w == rephWord ? taken : 0;
        // One reph at a time is taken from a word ahead.
        const bool pending = rephWord > w && rephWord < line.words.size();
        std::size_t reph = 0;
        // So is a joiner that the next word begins with, after the virama that ends this one.
        if (!pending && signs == 0 && skipped == 0 && nextDrawn) {
            reph = joinerAtTheStart(word.characters, line.words[w + 1].characters);
            rephWord = reph > 0 ? w + 1 : rephWord;
        }
        for (std::size_t next = w + 1;
             !pending && signs == 0 && skipped == 0 && reph == 0 && next <= w + 2 && next < line.words.size(); ++next)
            if (line.words[next].drawn == word.drawn + 1) {
                reph = rephAtTheStart(word.characters, line.words[next].characters, word.rotation);
                if (reph == 0)
                    reph = belowBaseFormAtTheStart(word.characters, line.words[next].characters, word.rotation);
                rephWord = reph > 0 ? next : rephWord;
            }
        if (!carried.empty() || signs > 0 || skipped > 0 || reph > 0 || holdsPreBaseSignsFirst(*given, word.rotation) ||
            holdsGlyphTextsToMend(*given, word.rotation) || holdsRephsAfterTheirClusters(*given, word.rotation)) {
            reordered.assign(carried.begin(), carried.end());
            reordered.insert(reordered.end(), given->begin() + static_cast<std::ptrdiff_t>(skipped),
                             given->end() - static_cast<std::ptrdiff_t>(signs));
            if (reph > 0)
                reordered.insert(reordered.end(), line.words[rephWord].characters.begin(),
                                 line.words[rephWord].characters.begin() + static_cast<std::ptrdiff_t>(reph));
            carried.assign(given->end() - static_cast<std::ptrdiff_t>(signs), given->end());
            mendGlyphTexts(reordered, word.rotation);
            putPreBaseSignsAfterTheirClusters(reordered, word.rotation);
            putRephsBeforeTheirClusters(reordered, word.rotation);
            given = &reordered;
        }
        if (reph > 0)
            taken = reph;
        const std::vector<PdfCharacter>& characters = *given;
        if (characters.empty())
            continue;
        thread_local std::vector<bool> starts;
        findClusterStarts(characters, starts);
        const std::size_t firstUnit = units.size();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            // The letters of one glyph are read as the file gives them, whatever the direction of their script.
            // A non-joiner is no part of the cluster drawn before it: a right-to-left word may draw it after the
            // letter that it comes before when read, and only where it stands tells its place between two letters.
            const bool nonJoiner = isNonJoiner(characters[i]);
            if (units.size() == firstUnit || (starts[i] && !characters[i].continuesGlyph) || nonJoiner ||
                isNonJoiner(units.back().characters.back()))
                units.push_back({.word = w});
            units.back().characters.push_back(characters[i]);
        }
    }
    for (Unit& unit : units)
        unit.box = boxOf(unit.characters);
    return units;
}

/// The marks of right-to-left letters are taken apart from the letters that they follow, each a unit of its own, to
/// be joined to the letter that they stand over: files give a mark before its letter or after it, and Poppler joins it
/// to the letter drawn before it. A mark that is part of a letter's glyph stays with it.
void loosenMarks(std::vector<Unit>& units) {
    const auto loose = [](const PdfCharacter& character) {
        return isMark(character.code) && !character.continuesGlyph;
    };
    // A sign such as a comma carries no mark, nor does a glyph whose text the file does not give, which Poppler reads
    // as U+FFFD: one that Poppler gives with it belongs to a letter beside it.
    const auto hasLooseMark = [&](const Unit& unit) {
        const auto base = static_cast<UChar32>(unit.base());
        return !unit.onlyMarks() && (isRightToLeft(unit.base()) || u_ispunct(base) || base == 0xFFFD) &&
               std::ranges::any_of(unit.characters.begin() + 1, unit.characters.end(), loose);
    };
    if (std::ranges::none_of(units, hasLooseMark))
        return;
    std::vector<Unit> loosened;
    loosened.reserve(units.size());
    for (Unit& unit : units) {
        if (!hasLooseMark(unit)) {
            loosened.push_back(std::move(unit));
            continue;
        }
        // Each mark with the further characters of its glyph.
        std::vector<std::vector<PdfCharacter>> marks;
        bool taken = false;
        std::erase_if(unit.characters, [&](const PdfCharacter& character) {
            // The first character of a unit is its letter, even where it is a mark that Poppler gives first.
            if (taken && character.continuesGlyph) {
                marks.back().push_back(character);
                return true;
            }
            taken = &character != &unit.characters.front() && loose(character);
            if (taken)
                marks.push_back({character});
            return taken;
        });
        unit.box = boxOf(unit.characters);
        const std::size_t word = unit.word;
        loosened.push_back(std::move(unit));
        for (std::vector<PdfCharacter>& mark : marks) {
            const PdfRect box = boxOf(mark);
            loosened.push_back(Unit{.characters = std::move(mark), .box = box, .word = word});
        }
    }
    units = std::move(loosened);
}

/// How far along the line the middle of a mark's ink stands from where Poppler puts the mark, the point at which the
/// file draws it: fonts draw their marks over the letter at that point, or over one further on. It is much the same
/// for the marks of a line, and found as the distance that sets those tried nearest the middles of letters.
class InkOffset {
public:
    /// `hosts` are the right-to-left letters by where they start.
    InkOffset(const std::vector<Unit>& units, const std::vector<std::size_t>& hosts, int rotation)
        : units_(units), hosts_(hosts), rotation_(rotation) {}

    /// Letters near a point, by where they start.
    std::pair<std::size_t, std::size_t> near(double at) const {
        const auto found = std::ranges::lower_bound(hosts_, at, {}, [&](std::size_t j) { return start(j); });
        const auto near = static_cast<std::size_t>(found - hosts_.begin());
        return {near > nearbyLetters ? near - nearbyLetters : 0, std::min(near + nearbyLetters, hosts_.size())};
    }

    double start(std::size_t unit) const { return startOf(units_[unit].box, rotation_); }
    double end(std::size_t unit) const { return endOf(units_[unit].box, rotation_); }
    double middle(std::size_t unit) const { return (start(unit) + end(unit)) / 2; }

    /// How far a point stands from the middle of the nearest letter, in halves of its width: 1 where it stands over
    /// none.
    double fromMiddle(double at) const {
        const auto [first, last] = near(at);
        double nearest = 1;
        for (std::size_t k = first; k < last; ++k) {
            const double half = (end(hosts_[k]) - start(hosts_[k])) / 2;
            if (half > 0)
                nearest = std::min(nearest, std::abs(at - middle(hosts_[k])) / half);
        }
        return nearest;
    }

    /// Tried for a few marks spread over the line, so that the time grows with the line: the offset that sets their
    /// ink nearest the middles of letters, as fonts set a mark over the middle of its letter. Where the marks tell
    /// nothing, a mark stands at the origin of its letter, its left end: the smallest offset from there wins a tie.
    double find(const std::vector<std::size_t>& marks) const {
        constexpr std::size_t marksTried = 16;
        const std::size_t step = std::max<std::size_t>(1, marks.size() / marksTried);
        std::optional<double> best;
        double bestScore = 0;
        const auto before = [](double a, double b) { return a >= 0 && b >= 0 ? a < b : a >= 0 || (b < 0 && a > b); };
        for (std::size_t tried = 0; tried < marks.size(); tried += step) {
            const double at = middle(marks[tried]);
            const auto [first, last] = near(at);
            for (std::size_t k = first; k < last; ++k) {
                const double offset = middle(hosts_[k]) - at;
                double score = 0;
                for (std::size_t counted = 0; counted < marks.size(); counted += step)
                    score += fromMiddle(middle(marks[counted]) + offset);
                if (!best || score < bestScore || (score == bestScore && before(offset, *best))) {
                    best = offset;
                    bestScore = score;
                }
            }
        }
        return best.value_or(0);
    }

private:
    const std::vector<Unit>& units_;
    const std::vector<std::size_t>& hosts_;
    int rotation_;
};

/// Marks in the canonical order of Unicode, whatever the order in which the file gives them: each run of marks that
/// stand over a letter by their combining classes.
void orderMarks(std::vector<PdfCharacter>& characters) {
    const auto classOf = [](const PdfCharacter& c) { return u_getCombiningClass(static_cast<UChar32>(c.code)); };
    for (auto run = characters.begin(); run != characters.end();) {
        const auto end = std::find_if(run, characters.end(), [&](const PdfCharacter& c) { return classOf(c) == 0; });
        std::stable_sort(run, end,
                         [&](const PdfCharacter& a, const PdfCharacter& b) { return classOf(a) < classOf(b); });
        run = end == characters.end() ? end : end + 1;
    }
}

/// Whether marks are drawn with an advance of their own along the line, as Myanmar's visarga is after its cluster, a
/// glyph that a gap may part from the piece before, or a tanwin that a typesetter draws after its letter: the letter
/// that they join reaches over them, and leaves no gap before the next letter where they fill it.
bool takesRoomAlongTheLine(const Unit& marks, int rotation, double size) {
    const double width = endOf(marks.box, rotation) - startOf(marks.box, rotation);
    return std::isfinite(width) && width > size * zeroWidth;
}

/// Marks that stand apart from a letter join the one that they stand over: a right-to-left letter's where the ink
/// of the line's marks stands (`InkOffset`); another's where the mark stands on it or at its end, as the pen leaves
/// it after the letter.
void joinLooseMarks(std::vector<Unit>& units, const PdfLine& line, int rotation) {
    const auto middle = [rotation](const PdfRect& box) { return (startOf(box, rotation) + endOf(box, rotation)) / 2; };
    // The letters by where they start, looked up around where each mark stands.
    std::vector<std::size_t> hosts;
    std::vector<std::size_t> rightToLeftHosts;
    std::vector<std::size_t> marks;
    bool marksInAnotherFont = false;
    for (std::size_t j = 0; j < units.size(); ++j) {
        if (units[j].onlyMarks()) {
            marks.push_back(j);
            marksInAnotherFont = marksInAnotherFont || units[j].characters.front().inAnotherFont;
        } else {
            hosts.push_back(j);
        }
    }
    if (hosts.empty() || marks.empty())
        return;
    const auto byStart = [&](std::size_t j) { return startOf(units[j].box, rotation); };
    std::ranges::stable_sort(hosts, {}, byStart);
    std::ranges::copy_if(hosts, std::back_inserter(rightToLeftHosts),
                         [&](std::size_t j) { return isRightToLeft(units[j].base()); });
    const InkOffset ink(units, rightToLeftHosts, rotation);
    // Hebrew's accents stand where each one's own rule sets it, at either end of its letter, above or below: only
    // the points tell the line's offset where it has them.
    std::vector<std::size_t> points;
    std::ranges::copy_if(marks, std::back_inserter(points), [&](std::size_t j) {
        const char32_t code = units[j].characters.front().code;
        return code < U'\u0591' || code > U'\u05AF';
    });
    const double offset = rightToLeftHosts.empty() ? 0 : ink.find(points.empty() ? marks : points);
    // How far a letter stands from a mark: nothing where the mark stands over it; between two that it stands over,
    // the nearer middle.
    const auto distance = [&](std::size_t j, double at, bool atLeftEnd) {
        const PdfRect& box = units[j].box;
        const bool rightToLeft = isRightToLeft(units[j].base());
        if (rightToLeft && atLeftEnd)
            return std::pair{std::abs(at - startOf(box, rotation)), 0.0};
        const double from = rightToLeft ? at + offset : at;
        const double edge = std::max({startOf(box, rotation) - from, from - endOf(box, rotation), 0.0});
        return std::pair{edge, rightToLeft ? std::abs(from - middle(box)) : 0.0};
    };
    // The right-to-left letters drawn just before and just after each mark, in the order in which the file draws its
    // words and, within each, its characters.
    std::vector<std::size_t> drawn(units.size());
    for (std::size_t j = 0; j < units.size(); ++j)
        drawn[j] = j;
    std::ranges::stable_sort(drawn, {}, [&](std::size_t j) { return line.words[units[j].word].drawn; });
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<std::size_t, std::size_t>> drawnBeside(units.size(), {none, none});
    for (const bool forward : {true, false}) {
        std::size_t last = none;
        for (std::size_t step = 0; step < drawn.size(); ++step) {
            const std::size_t j = drawn[forward ? step : drawn.size() - 1 - step];
            if (!units[j].onlyMarks())
                last = isRightToLeft(units[j].base()) ? j : none;
            else
                (forward ? drawnBeside[j].first : drawnBeside[j].second) = last;
        }
    }
    // The left-to-right letter that the file gives just before each mark, in its word or in the word drawn just
    // before it: a mark of such a script follows its letter in the text, as Unicode orders them. A mark that begins a
    // word after a glyph without text, which a space parts from the word before, as the vowel sign of a conjunct that
    // the text map gives no text for, is that glyph's: it joins no letter, and begins its word.
    std::vector<std::size_t> givenAfter(units.size(), none);
    std::vector<bool> onGlyphWithoutText(units.size(), false);
    for (std::size_t step = 0, last = none; step < drawn.size(); ++step) {
        const std::size_t j = drawn[step];
        if (!units[j].onlyMarks()) {
            last = strongDirectionOf(units[j].base()) == Strong::LeftToRight ? j : none;
            continue;
        }
        const std::size_t ofMark = line.words[units[j].word].drawn;
        if (last == none || (units[last].word != units[j].word && line.words[units[last].word].drawn + 1 != ofMark))
            continue;
        const PdfLineWord& before = line.words[units[last].word];
        onGlyphWithoutText[j] =
            units[last].word != units[j].word && before.textlessBetween && before.spaceAfter && !before.stretched;
        if (!onGlyphWithoutText[j])
            givenAfter[j] = last;
    }
    // The letter that the file draws next after each mark, of either direction.
    std::vector<std::size_t> drawnNext(units.size(), none);
    for (std::size_t step = drawn.size(), next = none; step-- > 0;) {
        const std::size_t j = drawn[step];
        if (units[j].onlyMarks())
            drawnNext[j] = next;
        else
            next = j;
    }
    // A mark that the font of its letter lacks comes from another font, which the file draws in a run of its own,
    // another run of the letters' font after it. That font knows nothing of the letter, and draws the mark where the
    // pen stands, where it left the letter that the text map puts the mark after: at the left end of a right-to-left
    // letter, whichever way the file draws its runs, and whatever the letters' own marks tell of the line's ink
    // offset or the order of drawing. Further marks of that run follow it. Its letter is the right-to-left one that
    // begins where it stands, within a tenth of the font's size, found before any mark widens a letter's box.
    std::vector<std::size_t> penPlacedOn(marksInAnotherFont ? units.size() : 0, none);
    bool inRun = false;
    for (std::size_t step = 0; marksInAnotherFont && step < drawn.size(); ++step) {
        const std::size_t j = drawn[step];
        if (!units[j].onlyMarks()) {
            inRun = false;
            continue;
        }
        const std::size_t next = drawnNext[j];
        const bool runBegins =
            units[j].characters.front().inAnotherFont && (next == none || units[next].characters.front().inAnotherFont);
        inRun = inRun || runBegins;
        if (!inRun)
            continue;
        const double at = startOf(units[j].box, rotation);
        const auto near = std::ranges::lower_bound(rightToLeftHosts, at, {}, byStart) - rightToLeftHosts.begin();
        double nearest = line.words[units[j].word].fontSize / 10;
        for (auto k = std::max<std::ptrdiff_t>(near - 1, 0);
             k < std::min<std::ptrdiff_t>(near + 1, std::ssize(rightToLeftHosts)); ++k) {
            const std::size_t letter = rightToLeftHosts[static_cast<std::size_t>(k)];
            if (const double away = std::abs(byStart(letter) - at); away <= nearest) {
                penPlacedOn[j] = letter;
                nearest = away;
            }
        }
    }
    // The holam is written over the left end of its letter, where fonts draw it.
    const auto atLeftEnd = [&](std::size_t mark) {
        const char32_t code = units[mark].characters.front().code;
        return code == U'\u05B9' || code == U'\u05BA';
    };
    // A mark follows its letter in the text, as Unicode orders them: the text map gives it after its letter where the
    // file draws the line's right-to-left letters from the right end, as they are read, and before it where the file
    // draws them from the left, as they stand, the text map turned about. Then each mark is the letter's that the text
    // map puts it after, even where its ink reaches the next letter, as an accent set at a letter's end may, and
    // whatever offset the marks of the line seem to stand at. Where the order of drawing tells nothing, as on a line of
    // a letter or two, most of the marks given between two letters tell it by the one that they stand nearer.
    std::ptrdiff_t drawnLeftwards = 0;
    std::ptrdiff_t steps = 0;
    for (std::size_t step = 0, last = none; step < drawn.size(); ++step) {
        const std::size_t j = drawn[step];
        if (units[j].onlyMarks() || !isRightToLeft(units[j].base()))
            continue;
        // Letters drawn without a width at one point tell nothing.
        if (const double along = middle(units[j].box) - middle(units[last == none ? j : last].box); along != 0) {
            drawnLeftwards += along < 0 ? 1 : -1;
            ++steps;
        }
        last = j;
    }
    std::ptrdiff_t givenAfterTheirLetters = 0;
    if (steps > 1 && 2 * std::abs(drawnLeftwards) > steps) {
        givenAfterTheirLetters = drawnLeftwards;
    } else {
        for (const std::size_t i : marks) {
            const auto [before, after] = drawnBeside[i];
            if (before == none || after == none)
                continue;
            const double at = middle(units[i].box);
            const auto fromBefore = distance(before, at, atLeftEnd(i));
            const auto fromAfter = distance(after, at, atLeftEnd(i));
            givenAfterTheirLetters += fromBefore < fromAfter ? 1 : fromAfter < fromBefore ? -1 : 0;
        }
    }
    std::vector<bool> joined(units.size(), false);
    std::vector<std::uint8_t> marked(units.size(), 0);
    for (const std::size_t i : marks) {
        if (onGlyphWithoutText[i])
            continue;
        const double at = middle(units[i].box);
        // The nearest letter starts just before or after the mark or its ink; the one that comes first on the line
        // wins a tie.
        std::size_t host = marksInAnotherFont ? penPlacedOn[i] : none;
        std::pair<double, double> nearest;
        // Where it stands on that letter or after it, near its end, it is that letter's, even where it stands nearer
        // the next: a spacing mark set after a cluster, as the visarga of Burmese is, begins the next piece that the
        // file draws. So it is where it stands anywhere short of the letter drawn next, further on: justification
        // that spreads a line's clusters apart may set the point at which the file draws a cluster's last mark
        // nearer the next cluster than its own.
        if (const std::size_t letter = givenAfter[i]; host == none && letter != none) {
            const double size = line.words[units[i].word].fontSize;
            const double start = startOf(units[i].box, rotation);
            const double letterStart = startOf(units[letter].box, rotation);
            const std::size_t next = drawnNext[i];
            const bool shortOfNext = next != none && start < startOf(units[next].box, rotation) - size * zeroWidth;
            if (start >= letterStart - size * zeroWidth &&
                (start <= endOf(units[letter].box, rotation) + size / 2 || shortOfNext))
                host = letter;
        }
        // There the point at which the file draws the mark tells, not where the line's ink offset sets it, which the
        // few marks of a short line may set wrongly.
        if (const std::size_t letter = givenAfterTheirLetters > 0   ? drawnBeside[i].first
                                       : givenAfterTheirLetters < 0 ? drawnBeside[i].second
                                                                    : none;
            host == none && letter != none &&
            std::max({startOf(units[letter].box, rotation) - at, at - endOf(units[letter].box, rotation), 0.0}) <=
                line.words[units[i].word].fontSize / 2)
            host = letter;
        const bool given = host != none;
        // Files draw a mark just before or just after its letter: of those two, the one that its ink stands over or
        // nearly so, within half the font's size, is its letter. Otherwise the mark is looked for along the line.
        for (const std::size_t j : {drawnBeside[i].first, drawnBeside[i].second}) {
            if (j == none || given)
                continue;
            const auto away = distance(j, at, atLeftEnd(i));
            if (host == none || away < nearest) {
                host = j;
                nearest = away;
            }
        }
        if (host != none && nearest.first > line.words[units[i].word].fontSize / 2)
            host = none;
        // Only a letter of the other direction is looked for where the mark itself stands.
        const bool allRightToLeft = rightToLeftHosts.size() == hosts.size();
        const bool drawnBesideIt = host != none;
        for (const double from : {at + offset, at}) {
            if (drawnBesideIt || (from == at && allRightToLeft && offset != 0))
                break;
            const auto near = std::ranges::lower_bound(hosts, from, {}, byStart) - hosts.begin();
            for (auto k = std::max<std::ptrdiff_t>(near - nearbyLetters, 0);
                 k < std::min<std::ptrdiff_t>(near + nearbyLetters, std::ssize(hosts)); ++k) {
                const std::size_t j = hosts[static_cast<std::size_t>(k)];
                const auto away = distance(j, at, atLeftEnd(i));
                if (host == none || away < nearest || (away == nearest && j < host)) {
                    host = j;
                    nearest = away;
                }
            }
        }
        Unit& letter = units[host];
        letter.characters.insert(letter.characters.end(), units[i].characters.begin(), units[i].characters.end());
        if (takesRoomAlongTheLine(units[i], rotation, line.words[units[i].word].fontSize))
            letter.box = letter.box.enclosing(units[i].box);
        joined[i] = true;
        marked[host] = static_cast<std::uint8_t>(std::min<std::size_t>(marked[host] + units[i].characters.size(), 2));
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A letter that took more than one mark, one at a time or as a glyph or a piece of several.
        if (marked[i] > 1 && isRightToLeft(units[i].base()))
            orderMarks(units[i].characters);
        if (!joined[i] && kept++ != i)
            units[kept - 1] = std::move(units[i]);
    }
    units.resize(kept);
}

/// Where a unit stands along its line, in the order in which the line shows its units.
struct Place {
    double start;
    double end;
};

/// Whether two letters stand stacked along their line: the middle of the narrower lies within the stretch of the
/// wider, and where they stand tells nothing of which comes first.
bool standStacked(const Place& a, const Place& b) {
    const bool aNarrower = a.end - a.start < b.end - b.start;
    const Place& narrower = aNarrower ? a : b;
    const Place& wider = aNarrower ? b : a;
    const double middle = (narrower.start + narrower.end) / 2;
    return middle > wider.start && middle < wider.end;
}

/// Nastaliq stacks the letters of a word, one over the end of the next, as a hamza's yeh over a yeh barree. Of the
/// units in `order`, as they stand along the line, two neighbours of Arabic script that stand stacked and that the
/// file draws one right after the other (`drawn`, the units in the order of drawing) are put in that order, in the
/// direction in which the file draws most of the line: the text map tells their order where their places do not.
template <class PlaceOf>
void keepDrawnOrderWhereStacked(std::vector<std::size_t>& order, const std::vector<Unit>& units,
                                const std::vector<std::size_t>& drawn, const PlaceOf& placeOf) {
    std::vector<std::size_t> rank(units.size());
    for (std::size_t at = 0; at < drawn.size(); ++at)
        rank[drawn[at]] = at;
    std::ptrdiff_t forwards = 0;
    for (std::size_t at = 1; at < order.size(); ++at)
        forwards += rank[order[at]] > rank[order[at - 1]] ? 1 : -1;
    for (std::size_t at = 1; forwards != 0 && at < order.size(); ++at) {
        const std::size_t left = order[at - 1];
        const std::size_t right = order[at];
        const bool againstTheDrawing = forwards > 0 ? rank[left] == rank[right] + 1 : rank[right] == rank[left] + 1;
        if (againstTheDrawing && isArabicLetter(units[left].base()) && isArabicLetter(units[right].base()) &&
            standStacked(placeOf(left), placeOf(right)))
            std::swap(order[at - 1], order[at]);
    }
}

/// Sorts the units in the order in which they stand, as some files give right-to-left letters in another order, and
/// gives the place of each. A letter drawn without a width, where a font or a producer puts the whole advance of a
/// cluster on another glyph, tells nothing by where it stands: it keeps its place in the order of drawing, next to the
/// letter drawn before it in its word (or in a piece of it drawn touching it), on the side towards which the file
/// draws. That is the side of the letter drawn
/// after it, or else of the one drawn before that letter, and where neither is of its direction, the side towards
/// which its own script is written. A letter without a width that begins its word stands where its middle is.
std::vector<Place> placesOf(std::vector<Unit>& units, const PdfLine& line) {
    const int rotation = line.words.front().rotation;
    const auto start = [&](const Unit& unit) { return startOf(unit.box, rotation); };
    const auto end = [&](const Unit& unit) { return endOf(unit.box, rotation); };
    // A glyph that a damaged file gives no place is none of those.
    const auto wide = [&](const Unit& unit) {
        return !std::isfinite(unit.box.width() + unit.box.height()) ||
               end(unit) - start(unit) > line.words[unit.word].fontSize * zeroWidth;
    };
    struct Sorted {
        double key;
        /// Of a letter without a width, how many steps it stands from the letter that it follows, on the side where
        /// it stands.
        std::ptrdiff_t step;
        Place place;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(units.size());
    for (const Unit& unit : units)
        sorted.push_back({start(unit) + end(unit), 0, {start(unit), end(unit)}});
    // The units in the order in which the file draws them: its words, and within each its characters. A word goes on
    // with the one drawn just before it where the two touch, as a producer may draw a word in pieces; the spaces
    // that Poppler notes tell nothing there, as a letter without a width stands at a point.
    std::vector<std::size_t> drawn(units.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        drawn[i] = i;
    std::ranges::stable_sort(drawn, {}, [&](std::size_t i) { return line.words[units[i].word].drawn; });
    for (std::size_t at = 0; at < drawn.size(); ++at)
        units[drawn[at]].drawnAt = at;
    const auto goesOn = [&](std::size_t previous, std::size_t next) {
        const std::size_t a = units[previous].word;
        const std::size_t b = units[next].word;
        const double touching = line.words[a].fontSize * zeroWidth;
        return a == b || (line.words[b].drawn == line.words[a].drawn + 1 &&
                          std::min(std::abs(start(units[next]) - end(units[previous])),
                                   std::abs(start(units[previous]) - end(units[next]))) <= touching);
    };
    std::optional<std::size_t> before;
    std::optional<std::size_t> beforeThat;
    // Of the letters without a width that follow `before` on either side.
    std::ptrdiff_t steps[2] = {};
    // Where the run of letters without a width ends, and the letter drawn after it, found once for the run.
    std::size_t runEnd = 0;
    std::optional<std::size_t> after;
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        const std::size_t i = drawn[at];
        if (at > 0 && !goesOn(drawn[at - 1], i))
            before = beforeThat = std::nullopt;
        if (wide(units[i]) || !before) {
            // A letter without a width that begins its word, or the piece of it that the file draws first, stands
            // where it is, and those drawn after it without a width follow it, as a lam and the keheh stacked on it.
            beforeThat = wide(units[i]) && before && wide(units[*before]) ? before : std::nullopt;
            before = i;
            steps[0] = steps[1] = 0;
            continue;
        }
        if (at >= runEnd) {
            runEnd = at + 1;
            while (runEnd < drawn.size() && !wide(units[drawn[runEnd]]) && goesOn(drawn[runEnd - 1], drawn[runEnd]))
                ++runEnd;
            after = runEnd < drawn.size() && goesOn(drawn[runEnd - 1], drawn[runEnd]) ? std::optional(drawn[runEnd])
                                                                                      : std::nullopt;
        }
        const bool rightToLeft = isRightToLeft(units[i].base());
        const auto sideOf = [&](std::size_t from, std::size_t to) -> std::optional<bool> {
            if (isRightToLeft(units[to].base()) != rightToLeft || isRightToLeft(units[from].base()) != rightToLeft)
                return std::nullopt;
            return start(units[to]) + end(units[to]) > start(units[from]) + end(units[from]);
        };
        std::optional<bool> onTheRight = after ? sideOf(*before, *after) : std::nullopt;
        if (!onTheRight && beforeThat)
            onTheRight = sideOf(*beforeThat, *before);
        // Where neither touches it, the next letter that the file draws along the line, as it draws its words one
        // after the other from one end, tells the side: Nastaliq sets a keheh's stroke over the letter after it, a
        // gap away from the one before.
        if (!onTheRight && runEnd < drawn.size() && wide(units[drawn[runEnd]]))
            onTheRight = sideOf(*before, drawn[runEnd]);
        const bool towardsEnd = onTheRight.value_or(!rightToLeft);
        const Sorted& letter = sorted[*before];
        const double place = towardsEnd ? letter.place.end : letter.place.start;
        const std::ptrdiff_t step = ++steps[towardsEnd ? 1 : 0];
        sorted[i] = {letter.key, towardsEnd ? step : -step, {place, place}};
    }
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return std::pair(sorted[a].key, sorted[a].step) < std::pair(sorted[b].key, sorted[b].step);
    });
    keepDrawnOrderWhereStacked(order, units, drawn, [&](std::size_t i) { return sorted[i].place; });
    std::vector<Unit> inOrder;
    std::vector<Place> places;
    inOrder.reserve(units.size());
    places.reserve(units.size());
    for (const std::size_t i : order) {
        inOrder.push_back(std::move(units[i]));
        places.push_back(sorted[i].place);
    }
    units = std::move(inOrder);
    return places;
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

void plainReadingOrder(const PdfLine& line, std::vector<PdfCharacter>& read) {
    const int rotation = line.words.front().rotation;
    WordGaps& room = wordGaps();
    std::vector<PlacedUnit>& placed = room.placed;
    placed.clear();
    for (std::size_t w = 0; w < line.words.size(); ++w) {
        const std::vector<PdfCharacter>& word = line.words[w].characters;
        for (std::size_t i = 0; i < word.size(); ++i)
            placed.push_back({startOf(word[i].box, rotation), endOf(word[i].box, rotation), w, &word[i], word[i].code});
    }
    if (placed.empty())
        return;
    // Where the file gives the letters in another order than that in which they stand.
    if (!std::ranges::is_sorted(placed, {}, &PlacedUnit::start))
        std::ranges::stable_sort(placed, {}, &PlacedUnit::start);
    // Each character is a unit of its own, with no gaps within.
    room.letterGaps.clear();
    findWordEnds(room, line);

    read.reserve(placed.size() + line.words.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        read.push_back(*placed[i].character);
        if (i < room.ends.size() && room.ends[i])
            read.push_back({.code = ' ', .box = placed[i].character->box});
    }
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

/// The one direction of the letters that stand between two units of a line, none where they are of both or of none.
Strong directionBetween(const std::u16string& shown, std::size_t first, std::size_t last) {
    Strong found = Strong::None;
    for (std::size_t at = first + 1; at < last; ++at) {
        const Strong strong = strongDirectionOf(shown[at]);
        if (strong != Strong::None && found != Strong::None && strong != found)
            return Strong::None;
        found = strong == Strong::None ? found : strong;
    }
    return found;
}

/// Whether the file draws the right-to-left words of a line from their right ends, as they are read: of two of their
/// letters side by side, mostly the one on the right first.
bool rightToLeftDrawnFromTheRight(const std::u16string& shown, const std::vector<std::size_t>& drawnAt) {
    std::ptrdiff_t balance = 0;
    for (std::size_t at = 1; at < shown.size(); ++at) {
        if (isRightToLeft(shown[at - 1]) && isRightToLeft(shown[at]))
            balance += drawnAt[at] < drawnAt[at - 1] ? 1 : -1;
    }
    return balance > 0;
}

/// The spaces and signs beside a bracket whose level changed take the level that it and the letter beyond them give
/// them (Unicode's rules N1 and N2): the lower of the two, or of the bracket's and the paragraph's at the line's end.
void levelTheNeutralsBeside(std::size_t bracket, const std::u16string& shown, UBiDiLevel paragraphLevel,
                            std::vector<UBiDiLevel>& levels) {
    const auto neutral = [&](std::size_t at) {
        const UCharDirection direction = u_charDirection(shown[at]);
        return (direction == U_WHITE_SPACE_NEUTRAL || direction == U_OTHER_NEUTRAL ||
                direction == U_COMMON_NUMBER_SEPARATOR) &&
               u_getIntPropertyValue(shown[at], UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_NONE;
    };
    for (const std::ptrdiff_t step : {-1, 1}) {
        auto beyond = static_cast<std::ptrdiff_t>(bracket) + step;
        while (beyond >= 0 && beyond < std::ssize(shown) && neutral(static_cast<std::size_t>(beyond)))
            beyond += step;
        const bool inLine = beyond >= 0 && beyond < std::ssize(shown);
        const UBiDiLevel level =
            std::min(levels[bracket], inLine ? levels[static_cast<std::size_t>(beyond)] : paragraphLevel);
        for (auto at = static_cast<std::ptrdiff_t>(bracket) + step; at != beyond; at += step)
            levels[static_cast<std::size_t>(at)] = level;
    }
}

/// Of two brackets that pair as the text writes them, shown turned about where a run read from the right holds them
/// and the file gives the text's own characters, the level that they take: that of the right-to-left letters alone
/// that they enclose, touching them; or where they enclose left-to-right letters alone, and one stands in a run read
/// from the right, that run's. None where they may be two pairs' halves, as in "(see below) שלום (and more)".
std::optional<UBiDiLevel> levelOfATurnedPair(const std::u16string& shown, std::size_t first, std::size_t last,
                                             const std::vector<UBiDiLevel>& levels) {
    const auto touches = [&](std::size_t at) { return u_charDirection(shown[at]) != U_WHITE_SPACE_NEUTRAL; };
    if (!touches(first + 1) || !touches(last - 1))
        return std::nullopt;
    const Strong enclosed = directionBetween(shown, first, last);
    if (enclosed == Strong::RightToLeft) {
        const auto letter = std::find_if(shown.begin() + static_cast<std::ptrdiff_t>(first), shown.end(),
                                         [](UChar unit) { return isRightToLeft(unit); });
        return levels[static_cast<std::size_t>(letter - shown.begin())];
    }
    if (enclosed == Strong::LeftToRight && (levels[first] & 1) != (levels[last] & 1))
        return (levels[first] & 1) != 0 ? levels[first] : levels[last];
    return std::nullopt;
}

/// Of two brackets that pair as they stand, one in a run of each direction, the level that they take. Around
/// right-to-left letters alone, that of the run that reads from the right, as the direct algorithm gives such a pair
/// the direction of the letters before it, unless the line shows that they are left-to-right text around them: where
/// it shows another pair turned about (`textsOwn`), its text map gives the text's own characters, which such a run
/// would show turned about too; or where the file draws right-to-left words from the right, as they are read, and the
/// opening bracket before the letters that it encloses. Otherwise that of the left-to-right run: a bracket that closes
/// a phrase of left-to-right letters at the end of their run, next to letters of the other direction, would be read on
/// the far side of the run. `drawnFromTheRight` is found once for the line.
std::optional<UBiDiLevel> levelOfAPairAsItStands(const std::u16string& shown, std::size_t first, std::size_t last,
                                                 const std::vector<std::size_t>& drawnAt,
                                                 const std::vector<UBiDiLevel>& levels, bool textsOwn,
                                                 std::optional<bool>& drawnFromTheRight) {
    if ((levels[first] & 1) == (levels[last] & 1))
        return std::nullopt;
    const UBiDiLevel leftToRight = (levels[first] & 1) == 0 ? levels[first] : levels[last];
    const UBiDiLevel rightToLeft = (levels[first] & 1) != 0 ? levels[first] : levels[last];
    if (textsOwn || directionBetween(shown, first, last) != Strong::RightToLeft)
        return leftToRight;
    if (!drawnFromTheRight)
        drawnFromTheRight = rightToLeftDrawnFromTheRight(shown, drawnAt);
    std::size_t firstDrawn = std::numeric_limits<std::size_t>::max();
    for (std::size_t inside = first + 1; inside < last; ++inside)
        firstDrawn = isRightToLeft(shown[inside]) ? std::min(firstDrawn, drawnAt[inside]) : firstDrawn;
    return *drawnFromTheRight && drawnAt[first] < firstDrawn ? leftToRight : rightToLeft;
}

/// The inverse algorithm leaves out the rule that gives a pair of brackets one direction (Unicode's rule N0), and
/// would read the two brackets of a pair that stand at the edge of a run of the other direction in different runs, or
/// a pair that a run read from the right shows turned about outside it. Pairs of either kind take one level, the
/// turned ones first, and the spaces and signs beside them follow. `drawnAt` tells where the file draws each unit.
/// Whether any level changed.
bool keepBracketsWithTheirRun(const std::u16string& shown, const std::vector<std::size_t>& drawnAt,
                              UBiDiLevel paragraphLevel, std::vector<UBiDiLevel>& levels) {
    constexpr std::size_t deepestBrackets = 63;
    bool changed = false;
    std::vector<bool> paired(shown.size());
    bool textsOwn = false;
    std::optional<bool> drawnFromTheRight;
    for (const bool turnedAbout : {true, false}) {
        const auto opens = turnedAbout ? U_BPT_CLOSE : U_BPT_OPEN;
        const auto closes = turnedAbout ? U_BPT_OPEN : U_BPT_CLOSE;
        std::vector<std::size_t> open;
        for (std::size_t at = 0; at < shown.size(); ++at) {
            const UChar32 unit = shown[at];
            const auto type = paired[at] ? U_BPT_NONE : u_getIntPropertyValue(unit, UCHAR_BIDI_PAIRED_BRACKET_TYPE);
            if (type == opens) {
                // As the direct algorithm does (BD16), a line of more brackets left open is not paired further.
                if (open.size() == deepestBrackets)
                    break;
                open.push_back(at);
                continue;
            }
            if (type != closes)
                continue;
            const auto opening = std::ranges::find_if(
                open.rbegin(), open.rend(), [&](std::size_t o) { return u_getBidiPairedBracket(shown[o]) == unit; });
            if (opening == open.rend())
                continue;
            const std::size_t first = *opening;
            open.erase(std::prev(opening.base()), open.end());
            const std::optional<UBiDiLevel> level =
                turnedAbout ? levelOfATurnedPair(shown, first, at, levels)
                            : levelOfAPairAsItStands(shown, first, at, drawnAt, levels, textsOwn, drawnFromTheRight);
            if (!level)
                continue;
            paired[first] = paired[at] = true;
            textsOwn = textsOwn || turnedAbout;
            if (levels[first] == *level && levels[at] == *level)
                continue;
            levels[first] = levels[at] = *level;
            levelTheNeutralsBeside(first, shown, paragraphLevel, levels);
            levelTheNeutralsBeside(at, shown, paragraphLevel, levels);
            changed = true;
        }
    }
    return changed;
}

/// Of the two ends of a line as it stands, whether the bracket there is one of the left-to-right phrase that it touches
/// and not one of the right-to-left text around the phrase, as the file draws it in the phrase's own font. Beside the
/// line's end the inverse algorithm gives such a bracket the paragraph's direction, and would read an opening bracket
/// at the phrase's start, where the line breaks within the phrase, as a closing one turned about at the phrase's end.
struct EndBrackets {
    bool left = false;
    bool right = false;
};

/// Gives a bracket at either end of a line that reads from the right the level of the left-to-right letter that it
/// touches, where `ends` tells that it belongs to that letter's phrase. Whether any level changed.
bool keepEndBracketsWithTheirPhrase(EndBrackets ends, std::vector<UBiDiLevel>& levels) {
    bool changed = false;
    const auto keep = [&](std::size_t bracket, std::size_t letter) {
        if ((levels[letter] & 1) != 0 || levels[bracket] == levels[letter])
            return;
        levels[bracket] = levels[letter];
        changed = true;
    };
    if (levels.size() >= 2 && ends.left)
        keep(0, 1);
    if (levels.size() >= 2 && ends.right)
        keep(levels.size() - 1, levels.size() - 2);
    return changed;
}

/// In a line that reads from the right, a number that stands between a bracket at the end of a run of left-to-right
/// letters and right-to-left letters or the line's end is no part of the phrase in brackets: the direct algorithm sets
/// a number written after right-to-left words and before a phrase in brackets, as "בשנת 1905 (The Gift)", between the
/// two, and one written after the phrase at its far side, the other way round. The inverse algorithm, taking numbers
/// for Latin letters, would read it within the phrase, at its far end: it is read as a run of its own. Whether any
/// level changed.
bool readNumbersBesideBracketsApart(const std::u16string& shown, UBiDiLevel paragraphLevel,
                                    std::vector<UBiDiLevel>& levels) {
    const auto direction = [&](std::ptrdiff_t at) { return u_charDirection(shown[static_cast<std::size_t>(at)]); };
    const auto space = [&](std::ptrdiff_t at) { return direction(at) == U_WHITE_SPACE_NEUTRAL; };
    const auto even = [&](std::ptrdiff_t at) { return (levels[static_cast<std::size_t>(at)] & 1) == 0; };
    const auto bracket = [&](std::ptrdiff_t at) {
        return even(at) &&
               u_getIntPropertyValue(shown[static_cast<std::size_t>(at)], UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE;
    };
    const auto size = std::ssize(shown);
    // From `at` on in the direction of `step`, past the spaces: where they end.
    const auto pastSpaces = [&](std::ptrdiff_t at, std::ptrdiff_t step) {
        while (at >= 0 && at < size && space(at))
            at += step;
        return at;
    };
    bool changed = false;
    for (std::ptrdiff_t first = 0; first < size;) {
        if (direction(first) != U_EUROPEAN_NUMBER || !even(first)) {
            ++first;
            continue;
        }
        // The number, with the signs that part its digits.
        std::ptrdiff_t end = first + 1;
        while (end < size && even(end) &&
               (direction(end) == U_EUROPEAN_NUMBER ||
                ((direction(end) == U_COMMON_NUMBER_SEPARATOR || direction(end) == U_EUROPEAN_NUMBER_SEPARATOR) &&
                 end + 1 < size && direction(end + 1) == U_EUROPEAN_NUMBER)))
            ++end;
        const std::ptrdiff_t left = pastSpaces(first - 1, -1);
        const std::ptrdiff_t right = pastSpaces(end, 1);
        const auto outside = [&](std::ptrdiff_t at) { return at < 0 || at >= size || !even(at); };
        if ((left >= 0 && bracket(left) && outside(right)) || (right < size && bracket(right) && outside(left))) {
            for (std::ptrdiff_t at = left + 1; at < first; ++at)
                levels[static_cast<std::size_t>(at)] = paragraphLevel;
            for (std::ptrdiff_t at = end; at < right; ++at)
                levels[static_cast<std::size_t>(at)] = paragraphLevel;
            changed = true;
        }
        first = end;
    }
    return changed;
}

/// For text in the order in which it stands, the order in which it is read, by the inverse of the bidirectional
/// algorithm: the text that the algorithm would show as it stands. Empty when it cannot tell. `levels` are those of
/// the units as they stand, odd where a unit is in a run that reads from the right; `drawnAt` where the file draws
/// each.
std::vector<int32_t> readingIndexes(const std::u16string& shown, const std::vector<std::size_t>& drawnAt,
                                    EndBrackets endBrackets, UBiDiLevel paragraphLevel,
                                    std::vector<UBiDiLevel>& levels) {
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
    const UBiDiLevel* given = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (U_FAILURE(status) || !given)
        return {};
    levels.assign(given, given + shown.size());
    bool changed = keepBracketsWithTheirRun(shown, drawnAt, paragraphLevel, levels);
    if (paragraphLevel == 1) {
        changed = keepEndBracketsWithTheirPhrase(endBrackets, levels) || changed;
        changed = readNumbersBesideBracketsApart(shown, paragraphLevel, levels) || changed;
    }
    if (changed)
        ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), indexes.data());
    return indexes;
}

/// Whether any of the units reads from the right, or is a number that reads with right-to-left letters.
bool holdsRightToLeft(const std::u16string& shown) {
    return std::ranges::any_of(shown, [](UChar unit) {
        const UCharDirection direction = u_charDirection(unit);
        return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
    });
}

/// Turns units in the order in which they stand into the order in which they are read, in the direction given where it
/// is known. Otherwise the line is read in the direction of its first strong letter; where either direction would give
/// text that begins with a letter of its own direction, the direction of most of the letters wins, a tie going left to
/// right. `readFromTheRight` tells which it chose, and `fromTheRight` which units, as they stand, are in a run that
/// reads from the right. `drawnAt` tells where the file draws each unit.
std::vector<std::size_t> readingOrderOf(const std::u16string& shown, const std::vector<std::size_t>& drawnAt,
                                        EndBrackets endBrackets, LineDirection known, bool& readFromTheRight,
                                        std::vector<bool>& fromTheRight) {
    readFromTheRight = false;
    fromTheRight.assign(shown.size(), false);
    std::vector<std::size_t> order(shown.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!holdsRightToLeft(shown)) {
        // A line of left-to-right letters alone reads as it stands, in a paragraph of either direction.
        readFromTheRight = known == LineDirection::FromTheRight;
        return order;
    }

    std::optional<std::vector<int32_t>> chosen;
    std::vector<int32_t> candidates[2];
    std::vector<UBiDiLevel> levels[2];
    bool fits[2] = {};
    for (const UBiDiLevel level : {0, 1}) {
        candidates[level] = readingIndexes(shown, drawnAt, endBrackets, level, levels[level]);
        if (candidates[level].size() != shown.size())
            return order;
        std::u16string read;
        for (const int32_t index : candidates[level])
            read += shown[static_cast<std::size_t>(index)];
        const UBiDiDirection first = ubidi_getBaseDirection(read.data(), static_cast<int32_t>(read.size()));
        fits[level] = (first == UBIDI_RTL) == (level == 1);
    }
    UBiDiLevel level = known == LineDirection::Unknown ? (fits[1] && !fits[0] ? 1 : 0)
                                                       : (known == LineDirection::FromTheRight ? 1 : 0);
    if (known == LineDirection::Unknown && fits[0] == fits[1]) {
        std::ptrdiff_t balance = 0;
        for (const UChar unit : shown) {
            const Strong strong = strongDirectionOf(unit);
            balance += strong == Strong::LeftToRight ? -1 : strong == Strong::RightToLeft ? 1 : 0;
        }
        level = balance > 0 ? 1 : 0;
    }
    readFromTheRight = level == 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::size_t>(candidates[level][i]);
        fromTheRight[i] = (levels[level][i] & 1) != 0;
    }
    return order;
}

/// Of a character that a run read from the right shows as its mirror image (Unicode's rule L4), whether it opens
/// what it encloses (1), closes it (-1), or neither (0): brackets, and the guillemets as the right-to-left scripts
/// set them, «» opening with the left one.
int enclosingSide(char32_t code) {
    if (code == U'\u00AB' || code == U'\u2039')
        return 1;
    if (code == U'\u00BB' || code == U'\u203A')
        return -1;
    const auto type = u_getIntPropertyValue(static_cast<UChar32>(code), UCHAR_BIDI_PAIRED_BRACKET_TYPE);
    return type == U_BPT_OPEN ? 1 : type == U_BPT_CLOSE ? -1 : 0;
}

/// Of each pair of mirrored characters, by the smaller of the two, whether the text map gives for those in runs read
/// from the right the glyphs drawn there, as a closing parenthesis for an opening one, and not the characters that the
/// text holds: some producers give the glyph's own character, and one may do so for some pairs and not for others.
/// `read` holds the line's units and spaces in the order in which they are read, each a unit or none for a space,
/// with whether it is in such a run; `baseOf` gives a unit's letter. The brackets tell: in a text an opening one
/// stands before the first letter of a word and a closing one after its last, so a pair whose brackets, as the map
/// gives them, stand the other way round on the line is given as drawn.
template <class BaseOf>
std::vector<char32_t> pairsGivenAsDrawn(const std::vector<std::pair<std::optional<std::size_t>, bool>>& read,
                                        const BaseOf& baseOf) {
    const auto letterAt = [&](std::size_t at) {
        return at < read.size() && read[at].first && u_isalnum(static_cast<UChar32>(baseOf(*read[at].first)));
    };
    const auto breakAt = [&](std::size_t at) { return at >= read.size() || !read[at].first; };
    std::vector<std::pair<char32_t, std::ptrdiff_t>> votes;
    for (std::size_t at = 0; at < read.size(); ++at) {
        if (!read[at].first || !read[at].second)
            continue;
        const char32_t code = baseOf(*read[at].first);
        const int side = enclosingSide(code);
        if (side == 0)
            continue;
        // Before a word, after a space or at the line's start; or after a word, before a space, a sign or the end.
        const bool opensWord = letterAt(at + 1) && (at == 0 || breakAt(at - 1));
        const bool endsWord = at > 0 && letterAt(at - 1) && !letterAt(at + 1);
        if (opensWord == endsWord)
            continue;
        const char32_t pair = std::min(code, static_cast<char32_t>(u_charMirror(static_cast<UChar32>(code))));
        auto found = std::ranges::find(votes, pair, &std::pair<char32_t, std::ptrdiff_t>::first);
        if (found == votes.end())
            found = votes.insert(votes.end(), {pair, 0});
        found->second += opensWord ? -side : side;
    }
    std::vector<char32_t> drawn;
    for (const auto& [pair, vote] : votes) {
        if (vote > 0)
            drawn.push_back(pair);
    }
    return drawn;
}

/// Whether a character is one of the Latin stops and commas, which end the words before them.
bool endsASentenceOrPhrase(char32_t code) {
    return code < 0x80 && std::string_view(".,:;!?").find(static_cast<char>(code)) != std::string_view::npos;
}

/// Whether a character is a stop or a comma that ends the words before it, or a space: no line begins with one
/// (Unicode's line breaking, LB13).
bool endsTheWordsBefore(const PdfCharacter& c) {
    return c.code == ' ' || c.code == U'\u060C' || endsASentenceOrPhrase(c.code);
}

/// Whether a character is a quotation mark, which may open a phrase or close one.
bool isQuote(const PdfCharacter& c) {
    const auto type = u_charType(static_cast<UChar32>(c.code));
    return c.code == '"' || c.code == '\'' || type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

/// Takes the stops and commas that `read` begins with, before its first letter, out of it, in the order in which they
/// are read after its letters: none where it holds nothing else. A quotation mark among them closes the quotation that
/// the stop ends, as in `words."`, which the paragraph's direction sets at the far end of the line with the stop; one
/// without a stop there may open the line's phrase, and stays. So does one between the stops and the first letter
/// where one before the stops closes the quotation, as in `"the words."`, whose quotation begins the line.
/// `withClosingBrackets` takes the closing brackets and the quotation marks that close by their kind, as "»", with the
/// stops.
std::optional<std::vector<PdfCharacter>> takeTheStopsBeforeTheFirstLetter(std::vector<PdfCharacter>& read,
                                                                          bool withClosingBrackets) {
    const auto ends = [withClosingBrackets](const PdfCharacter& c) {
        const auto type = u_charType(static_cast<UChar32>(c.code));
        return endsTheWordsBefore(c) ||
               (withClosingBrackets && (type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION));
    };
    const auto beforeLetter =
        std::ranges::find_if_not(read, [&](const PdfCharacter& c) { return ends(c) || isQuote(c); });
    const auto stop = [](const PdfCharacter& c) { return c.code != ' ' && endsTheWordsBefore(c); };
    const auto lastStop = std::find_if(std::make_reverse_iterator(beforeLetter), read.rend(), stop);
    const bool quotesClose = lastStop != read.rend();
    const bool quoteOpens = quotesClose && std::any_of(lastStop, read.rend(), isQuote);
    const auto first = quoteOpens ? lastStop.base() : quotesClose ? beforeLetter : std::ranges::find_if_not(read, ends);
    if (first == read.end())
        return std::nullopt;
    std::vector<PdfCharacter> stops(std::make_reverse_iterator(first), read.rend());
    std::erase_if(stops, [](const PdfCharacter& c) { return c.code == ' '; });
    read.erase(read.begin(), first);
    return stops;
}

/// A line of left-to-right letters alone in a paragraph that reads from the right, as the end of a phrase of the other
/// script: the stops, closing brackets and closing quotation marks, as "»", at its left end, before its first letter,
/// are those that end it, which the paragraph's direction sets at the far end of the line (Unicode's rule N1), and are
/// read after its letters. An opening bracket there begins the phrase, and so does a quote that is neither opening nor
/// closing, as '"', without a stop beside it, unless the file draws it as one of the paragraph's own script.
void readTheEndsOfALineOfTheOtherDirection(std::vector<PdfCharacter>& read) {
    // An opening bracket there that the file draws in another font than the letter after it, as it draws the brackets
    // of the paragraph's own script, is a closing one of that script, which the paragraph's direction shows turned
    // about, given as drawn.
    const auto firstLetter =
        std::ranges::find_if(read, [](const PdfCharacter& c) { return u_isalnum(static_cast<UChar32>(c.code)) != 0; });
    if (firstLetter != read.begin() && firstLetter != read.end() && firstLetter->inAnotherFont) {
        PdfCharacter& before = *std::prev(firstLetter);
        if (u_getIntPropertyValue(static_cast<UChar32>(before.code), UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_OPEN)
            before.code = static_cast<char32_t>(u_getBidiPairedBracket(static_cast<UChar32>(before.code)));
    }
    const std::optional<std::vector<PdfCharacter>> stops = takeTheStopsBeforeTheFirstLetter(read, true);
    if (!stops)
        return;
    // So do the opening brackets at its right end, after its last letter, which begin its words there: no line ends
    // after one (Unicode's line breaking, LB14); and the line's one quotation mark there, left when its closing one is
    // taken, which the paragraph's direction sets there where it opens the phrase (rule N1): no line ends after a
    // quotation mark either (LB19), and one that closes a quotation there mostly closes one that the line opens too.
    // An apostrophe between two letters is no quotation mark. A closing bracket there that the file draws in another
    // font than the letter before it, as it draws the brackets of the paragraph's own script, is an opening one of
    // that script, which the paragraph's direction shows turned about, given as drawn.
    std::size_t quotes = 0;
    for (std::size_t at = 0; at < read.size(); ++at) {
        const bool apostrophe = at > 0 && at + 1 < read.size() && u_isalpha(static_cast<UChar32>(read[at - 1].code)) &&
                                u_isalpha(static_cast<UChar32>(read[at + 1].code));
        quotes += isQuote(read[at]) && !apostrophe ? 1 : 0;
    }
    const bool oneQuote = quotes == 1;
    const auto turned = [](const PdfCharacter& c) {
        return c.inAnotherFont && u_charType(static_cast<UChar32>(c.code)) == U_END_PUNCTUATION &&
               u_getIntPropertyValue(static_cast<UChar32>(c.code), UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_CLOSE;
    };
    auto last = read.end();
    while (last != read.begin()) {
        const PdfCharacter& c = *(last - 1);
        if (c.code != ' ' && u_charType(static_cast<UChar32>(c.code)) != U_START_PUNCTUATION &&
            !(oneQuote && isQuote(c)) && !turned(c))
            break;
        --last;
    }
    std::vector<PdfCharacter> opening(last, read.end());
    std::erase_if(opening, [](const PdfCharacter& c) { return c.code == ' '; });
    for (PdfCharacter& c : opening) {
        if (turned(c))
            c.code = static_cast<char32_t>(u_getBidiPairedBracket(static_cast<UChar32>(c.code)));
    }
    read.erase(last, read.end());
    read.insert(read.begin(), opening.rbegin(), opening.rend());
    read.insert(read.end(), stops->begin(), stops->end());
}

/// Whether a character opens the phrase after it where it stands before a space in the order in which a line is read:
/// an opening bracket, or a quotation mark that does not touch the word before it, as a closing one does.
bool opensThePhraseAfter(const std::vector<PdfCharacter>& read, std::size_t at) {
    if (u_charType(static_cast<UChar32>(read[at].code)) == U_START_PUNCTUATION)
        return true;
    return isQuote(read[at]) && (at == 0 || read[at - 1].code == ' ');
}

/// A producer that breaks a line within a phrase of the other direction than its paragraph's may draw the space at
/// which it broke the line at the far end of that phrase as it stands, as the phrase's own last character, where its
/// last word ends as the phrase reads, and not at the line's end, where Unicode's rule L1 sets it. Where an opening
/// bracket or quotation mark before the phrase stands beside that end, the space would read between the sign and the
/// word that it holds, as in "( The": where the line ends with such a phrase and no space, that space is the one at
/// which the line broke, read at its end. `fromTheRight` tells the direction in which the line is read.
void readTheBreakSpaceAtTheEnd(std::vector<PdfCharacter>& read, bool fromTheRight) {
    if (read.size() < 3 || read.back().code == ' ')
        return;
    const Strong own = fromTheRight ? Strong::RightToLeft : Strong::LeftToRight;
    const Strong other = fromTheRight ? Strong::LeftToRight : Strong::RightToLeft;
    const auto lastOwn = std::ranges::find(read.rbegin(), read.rend(), own,
                                           [](const PdfCharacter& c) { return strongDirectionOf(c.code); });
    if (lastOwn == read.rend())
        return;
    const auto phrase = std::find_if(lastOwn.base(), read.end(),
                                     [&](const PdfCharacter& c) { return strongDirectionOf(c.code) == other; });
    const auto at = static_cast<std::size_t>(phrase - read.begin());
    if (phrase == read.end() || at < 2 || read[at - 1].code != ' ' || !opensThePhraseAfter(read, at - 2))
        return;
    const PdfCharacter space = read[at - 1];
    read.erase(read.begin() + static_cast<std::ptrdiff_t>(at) - 1);
    read.push_back(space);
}

} // namespace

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

std::vector<PdfCharacter> readingOrder(const PdfLine& line, bool* readFromTheRight) {
    std::vector<PdfCharacter> read;
    readingOrder(line, read, readFromTheRight);
    return read;
}

void readingOrder(const PdfLine& line, std::vector<PdfCharacter>& read, bool* readFromTheRight) {
    read.clear();
    bool fromTheRight = false;
    if (!readFromTheRight)
        readFromTheRight = &fromTheRight;
    *readFromTheRight = false;
    if (line.words.empty())
        return;
    if (isPlain(line)) {
        *readFromTheRight = line.paragraph == LineDirection::FromTheRight;
        plainReadingOrder(line, read);
        if (*readFromTheRight)
            readTheEndsOfALineOfTheOtherDirection(read);
        return;
    }
    const int rotation = line.words.front().rotation;
    std::vector<Unit> units = unitsOf(line);
    if (units.empty())
        return;
    loosenMarks(units);
    joinLooseMarks(units, line, rotation);
    for (Unit& unit : units)
        composeVowelParts(unit.characters);
    const std::vector<Place> places = placesOf(units, line);

    WordGaps& room = wordGaps();
    room.placed.clear();
    room.letterGaps.clear();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        room.placed.push_back({places[i].start, places[i].end, unit.word, nullptr, unit.base(), &unit.characters});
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
    const std::vector<std::uint8_t>& ends = room.ends;
    // What stands on the line: each unit, and a space after each that ends a word.
    struct Shown {
        std::size_t unit;
        bool space;
    };
    std::vector<Shown> shown;
    std::u16string standIns;
    std::vector<std::size_t> drawnAt;
    // Of a table's row, in which cell a unit stands.
    const auto cellOf = [&](std::size_t unit) {
        return std::ranges::upper_bound(line.cellStarts, units[unit].word) - line.cellStarts.begin();
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A hyphen at the end of a left-to-right word, before a space or the line's end, reads with the word, as
        // one that a typesetter adds where it breaks the word at the line's end does, though the word stands in a
        // line that reads from the right. So does a comma or a stop that ends such a word, touching its last letter,
        // also before a bracket that touches it: beside a word that reads from the right it would stand at that
        // word's left end, or at the line's other end where the paragraph reads on in the other direction. One
        // between a letter of each direction keeps its own.
        const char32_t base = units[i].base();
        const bool hyphen = base == U'-' || base == U'\u2010' || base == U'\u00AD';
        const bool endsWord = i + 1 == units.size() || (i < ends.size() && ends[i]);
        const bool beforeBracket =
            i + 1 < units.size() && u_getIntPropertyValue(static_cast<UChar32>(units[i + 1].base()),
                                                          UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE;
        // So does one that touches a right-to-left word at its left end, where that word ends: it reads after the word
        // in the word's run, though the line reads from the left, Latin words before the run.
        const bool endsRightToLeftWord =
            (endsASentenceOrPhrase(base) || base == U'\u060C') && !endsWord && isRightToLeft(units[i + 1].base());
        standIns += ((hyphen && endsWord) || (endsASentenceOrPhrase(base) && (endsWord || beforeBracket))) &&
                            !standIns.empty() && u_charDirection(standIns.back()) == U_LEFT_TO_RIGHT
                        ? u'a'
                    : endsRightToLeftWord ? standIn(units[i + 1].base())
                                          : standIn(base);
        shown.push_back({i, false});
        drawnAt.push_back(units[i].drawnAt);
        if (i < ends.size() && ends[i]) {
            // The gap between two cells of a table's row parts them as a tab does (Unicode's rule L1): each cell's
            // words read in their own direction, and the cells in the row's.
            standIns += i + 1 < units.size() && !line.cellStarts.empty() && cellOf(i) != cellOf(i + 1) ? u'\t' : u' ';
            shown.push_back({i, true});
            drawnAt.push_back(units[i].drawnAt);
        }
    }

    // The file draws a bracket in the font of the phrase that holds it: at an end of the line, where the line's
    // right-to-left letters are drawn in another font, one without its pair on the line, drawn next to the
    // left-to-right letter or the digit that it touches, in that one's font, is the phrase's.
    const auto endBracketsOf = [&] {
        const auto strong = [&](std::size_t unit) { return strongDirectionOf(units[unit].base()); };
        // Whether the file draws the two one right after the other in one font.
        const auto drawnInOneFont = [&](std::size_t a, std::size_t b) {
            const std::size_t later = units[a].drawnAt > units[b].drawnAt ? a : b;
            return units[later].drawnAt == std::min(units[a].drawnAt, units[b].drawnAt) + 1 &&
                   !units[later].characters.front().inAnotherFont;
        };
        const auto ofPhrase = [&](std::size_t end, std::size_t next) {
            if (shown[end].space || shown[next].space)
                return false;
            const std::size_t bracket = shown[end].unit;
            const std::size_t letter = shown[next].unit;
            // A bracket whose pair the line holds takes its level with that pair.
            const auto pair = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(units[bracket].base())));
            return u_getIntPropertyValue(static_cast<UChar32>(units[bracket].base()), UCHAR_BIDI_PAIRED_BRACKET_TYPE) !=
                       U_BPT_NONE &&
                   std::ranges::none_of(units, [&](const Unit& unit) { return unit.base() == pair; }) &&
                   (strong(letter) == Strong::LeftToRight ||
                    u_charDirection(static_cast<UChar32>(units[letter].base())) == U_EUROPEAN_NUMBER) &&
                   drawnInOneFont(bracket, letter);
        };
        if (shown.size() < 2)
            return EndBrackets{};
        const EndBrackets ends{.left = ofPhrase(0, 1), .right = ofPhrase(shown.size() - 1, shown.size() - 2)};
        if (!ends.left && !ends.right)
            return ends;
        std::vector<std::size_t> byDrawing(units.size());
        for (std::size_t i = 0; i < units.size(); ++i)
            byDrawing[units[i].drawnAt] = i;
        // Whether the font changes between two letters of each direction drawn one after the other, signs and
        // digits between them drawn in either.
        Strong letterBefore = Strong::None;
        bool fontChanged = false;
        for (const std::size_t unit : byDrawing) {
            fontChanged = fontChanged || units[unit].characters.front().inAnotherFont;
            const Strong direction = strong(unit);
            if (direction == Strong::None)
                continue;
            if (letterBefore != Strong::None && direction != letterBefore && fontChanged)
                return ends;
            letterBefore = direction;
            fontChanged = false;
        }
        return EndBrackets{};
    };

    // A line that the file draws from its right end reads from the right, where its paragraph tells nothing.
    LineDirection known = line.paragraph;
    if (known == LineDirection::Unknown && holdsRightToLeft(standIns) && drawnFromTheRight(line))
        known = LineDirection::FromTheRight;
    std::vector<bool> inRightToLeftRun;
    const std::vector<std::size_t> order =
        readingOrderOf(standIns, drawnAt, endBracketsOf(), known, *readFromTheRight, inRightToLeftRun);
    const bool leftToRightAlone = !holdsRightToLeft(standIns);
    // Unicode's rule L4 shows a mirrored character of a run that reads from the right as its mirror image, which some
    // text maps give in its place: that is undone where the line's brackets show it.
    std::vector<char32_t> givenAsDrawn;
    if (std::ranges::any_of(units, [](const Unit& unit) { return u_isMirrored(static_cast<UChar32>(unit.base())); })) {
        std::vector<std::pair<std::optional<std::size_t>, bool>> inOrder;
        inOrder.reserve(order.size());
        for (const std::size_t index : order)
            inOrder.emplace_back(shown[index].space ? std::nullopt : std::optional(shown[index].unit),
                                 inRightToLeftRun[index]);
        givenAsDrawn = pairsGivenAsDrawn(inOrder, [&](std::size_t unit) { return units[unit].base(); });
    }
    for (const std::size_t index : order) {
        const Unit& unit = units[shown[index].unit];
        if (shown[index].space) {
            read.push_back({.code = ' ', .box = unit.box});
            continue;
        }
        read.insert(read.end(), unit.characters.begin(), unit.characters.end());
        if (givenAsDrawn.empty() || !inRightToLeftRun[index])
            continue;
        for (auto character = read.end() - std::ssize(unit.characters); character != read.end(); ++character) {
            const auto mirror = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(character->code)));
            if (std::ranges::find(givenAsDrawn, std::min(character->code, mirror)) != givenAsDrawn.end())
                character->code = mirror;
        }
    }
    if (!leftToRightAlone)
        readTheBreakSpaceAtTheEnd(read, *readFromTheRight);
    if (leftToRightAlone && *readFromTheRight)
        readTheEndsOfALineOfTheOtherDirection(read);
    // A stop or a comma at the right end of a line of right-to-left letters alone, before its first word as it reads,
    // ends a paragraph of the left-to-right direction after a word of the other, as that direction sets it at the
    // paragraph's far end (Unicode's rule N2): it is read after the line's last word.
    else if (*readFromTheRight && std::ranges::none_of(standIns, [](UChar unit) {
                 return strongDirectionOf(unit) == Strong::LeftToRight;
             })) {
        if (const auto stops = takeTheStopsBeforeTheFirstLetter(read, false))
            read.insert(read.end(), stops->begin(), stops->end());
    }
}

void markBreaksOpenedOnPage(std::vector<PdfLine>& lines, std::vector<PdfCharacter>& read) {
    const auto holdsPhrases = [](const PdfLine& line) {
        return !line.spacesDrawnOnPage && std::ranges::any_of(line.words, [](const PdfLineWord& word) {
            return std::ranges::any_of(word.characters, [](const PdfCharacter& character) {
                return character.code >= U'\u0E00' && partsPhrasesWithSpaces(character.code);
            });
        });
    };
    const bool opened = std::ranges::any_of(lines, [&](const PdfLine& line) {
        if (!holdsPhrases(line))
            return false;
        readingOrder(line, read);
        return wordGaps().breaksOpened;
    });
    for (PdfLine& line : lines)
        line.breaksOpenedOnPage = opened;
}

} // namespace ust
