#include "office/pdf_overlines.h"

#include "office/pdf_fractions.h"
#include "office/pdf_words.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace ust {

using platform::PdfCharacter;
using platform::PdfRect;
using platform::PdfWord;

namespace {

constexpr char32_t combiningOverline = U'\u0305';

/// As parts of the size of the font of the characters under a rule: how far above their ink a bar over them stands at
/// most, TeX leaving three times its thickness between them; how far its ends may lie from theirs, as an italic
/// letter's slant reaches past its advance; how far above their baseline it stands, at least over a small letter and
/// at most over a tall one; how far over the rule a fraction's numerator stands on its baseline at most, and how far
/// off the rule's middle the middle of the numerator lies, set centred on it.
constexpr double clearance = 0.3;
constexpr double endSlack = 0.2;
constexpr double lowestOverBaseline = 0.35;
constexpr double highestOverBaseline = 1.2;
constexpr double numeratorReach = 0.8;
constexpr double offCentre = 0.15;
/// How far apart the words of a line stand at most, as a part of the size of their font.
constexpr double wordSpace = 0.5;
/// How wide a gap between two characters under a bar may be, as a part of the size of their font: TeX sets a formula's
/// signs at most a thick space apart, five eighteenths of its size, narrower than the words of a text stand.
constexpr double formulaGap = 0.3;
/// How far under the baseline of the characters over it a line drawn under them stands at most, as a part of the size
/// of their font: TeX draws it three times its thickness under their lowest ink.
constexpr double underlineDrop = 0.3;
/// How thick, in points, an upright rule that meets a level one is at most, as the side of a frame is drawn.
constexpr double widestUpright = 4;
/// How far apart two heights may lie and still be one, as a part of the size of the font: how far into the rule the ink
/// of a character under it may reach, and how far apart the baselines of one line stand.
constexpr double touching = 0.05;

/// A character's place in the page's words, in the order of drawing, with where its line stands and where its ink
/// begins above, where the file tells it apart from its box.
struct Place {
    std::uint32_t word;
    std::uint32_t at;
    float baseline;
    std::optional<float> inkTop;
};

/// Whether the rule is drawn under characters just above it, from the first to the last of them, as a word is
/// underlined.
bool underlines(const std::vector<PdfWord>& words, const std::vector<Place>& byBaseline, const PdfRect& rule,
                double size) {
    const double slack = endSlack * size;
    const double overlap = touching * size;
    double left = rule.right;
    double right = rule.left;
    auto at = std::ranges::lower_bound(byBaseline, rule.top - underlineDrop * size, {}, &Place::baseline);
    for (; at != byBaseline.end() && at->baseline <= rule.top; ++at) {
        const PdfRect& box = words[at->word].characters[at->at].box;
        if (box.right <= rule.left + overlap || box.left >= rule.right - overlap)
            continue;
        left = std::min(left, box.left);
        right = std::max(right, box.right);
    }
    return left < right && std::abs(left - rule.left) <= slack && std::abs(right - rule.right) <= slack;
}

/// Whether an upright rule meets the level one at either of its ends, as the sides of a frame or of a table's cell meet
/// its top and its bottom. `upright` is sorted by their left sides.
bool meetsUpright(std::span<const PdfRect> upright, const PdfRect& rule) {
    const double slack = rule.height();
    const auto meets = [&](double end) {
        auto at = std::ranges::lower_bound(upright, end - slack - widestUpright, {}, &PdfRect::left);
        for (; at != upright.end() && at->left <= end + slack; ++at) {
            if (at->right >= end - slack && at->top <= rule.bottom + slack && at->bottom >= rule.top - slack)
                return true;
        }
        return false;
    };
    return meets(rule.left) || meets(rule.right);
}

bool isRadical(char32_t code) {
    return code == U'\u221A' || code == U'\u221B' || code == U'\u221C';
}

/// Whether characters stand on the rule, centred within its ends, as a fraction's numerator stands on its bar, and
/// none on their baseline goes on close past the rule's ends: the line above a bar over letters reaches past them.
bool carriesNumerator(const std::vector<PdfWord>& words, const std::vector<Place>& byBaseline, const PdfRect& rule,
                      double size) {
    const double slack = endSlack * size;
    double left = rule.right;
    double right = rule.left;
    // The baselines of the characters over the rule.
    double highest = rule.top;
    double lowest = rule.top - numeratorReach * size;
    const auto from = std::ranges::lower_bound(byBaseline, lowest, {}, &Place::baseline);
    auto end = from;
    for (; end != byBaseline.end() && end->baseline <= rule.top; ++end) {
        const PdfRect& box = words[end->word].characters[end->at].box;
        if (box.right <= rule.left + touching * size || box.left >= rule.right - touching * size)
            continue;
        if (box.left < rule.left - slack || box.right > rule.right + slack)
            return false;
        left = std::min(left, box.left);
        right = std::max(right, box.right);
        highest = std::min(highest, static_cast<double>(end->baseline));
        lowest = std::max(lowest, static_cast<double>(end->baseline));
    }
    if (!(left < right) || std::abs((left + right) / 2 - (rule.left + rule.right) / 2) > offCentre * size)
        return false;
    // A word's space apart, or less, on the baselines of the characters over the rule.
    const double reach = wordSpace * size;
    const double level = touching * size;
    return std::none_of(from, end, [&](const Place& place) {
        const PdfRect& box = words[place.word].characters[place.at].box;
        const bool before = box.right <= left && box.right > left - reach;
        const bool after = box.left >= right && box.left < right + reach;
        return (before || after) && place.baseline >= highest - level && place.baseline <= lowest + level;
    });
}

/// Whether the rule goes on from the top of a radical sign, of those given, as the bar of a root over what it takes.
bool continuesRadical(std::span<const PdfRect> radicals, std::span<const PdfRect> inkOfTextless, const PdfRect& rule,
                      double size) {
    const double slack = endSlack * size;
    const auto beginsAt = [&](const PdfRect& sign) {
        return std::abs(sign.right - rule.left) <= slack && rule.middle() >= sign.top - slack &&
               rule.middle() <= sign.bottom;
    };
    return std::ranges::any_of(radicals, beginsAt) || std::ranges::any_of(inkOfTextless, beginsAt);
}

/// The first character of each glyph of the level words, but marks, sorted by their baselines; the size of the largest
/// font among them, and where radical signs stand, where `radicals` is given.
std::vector<Place> placesOf(const std::vector<PdfWord>& words, double& largest, std::vector<PdfRect>* radicals) {
    std::vector<Place> byBaseline;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const PdfWord& word = words[w];
        if (word.rotation != 0 || !word.baseline)
            continue;
        largest = std::max(largest, word.fontSize);
        for (std::size_t at = 0; at < word.characters.size(); ++at) {
            const PdfCharacter& character = word.characters[at];
            if (radicals && isRadical(character.code))
                radicals->push_back(character.box);
            if (character.continuesGlyph || isMark(character.code))
                continue;
            // A font whose glyphs all lie within their boxes tells no glyph's ink apart from its box.
            const bool inkTold = character.inked() && (character.inkBelowTop != 0 || character.inkAboveBottom != 0);
            byBaseline.push_back(
                {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(at), static_cast<float>(word.baseline->top),
                 inkTold ? std::optional(static_cast<float>(character.box.top + character.inkBelowTopPoints()))
                         : std::nullopt});
        }
    }
    std::ranges::sort(byBaseline, {}, &Place::baseline);
    return byBaseline;
}

/// Inserts the characters after the glyph whose first character is at `at`, as further letters of it, of no advance
/// at its end, as a mark that takes no room stands.
void insertAfterGlyph(std::vector<PdfCharacter>& characters, std::size_t at, std::u32string_view text) {
    std::size_t end = at + 1;
    while (end < characters.size() && characters[end].continuesGlyph)
        ++end;
    PdfCharacter more = characters[at];
    more.continuesGlyph = true;
    more.box.left = more.box.right;
    for (const char32_t code : text) {
        more.code = code;
        characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(end++), more);
    }
}

/// Whether the box stands over or under the rule, between its ends.
bool crosses(const PdfRect& box, const PdfRect& rule) {
    const double middle = (box.left + box.right) / 2;
    return middle > rule.left && middle < rule.right;
}

/// A fraction's numerator or denominator: its characters' places, where they stand together, the size of its largest
/// print, and the places of its first and its last character along the line. A term of letters, digits and primes
/// alone reads without brackets, unless its words stand apart.
struct Term {
    std::vector<Place> places;
    PdfRect extent;
    double size = 0;
    Place first{};
    Place last{};
    bool plain = true;
    /// The baseline of its largest print.
    float foot = 0;

    void clear() {
        places.clear();
        size = 0;
        plain = true;
    }
    void add(const Place& place, const PdfRect& box, double fontSize, char32_t code) {
        if (places.empty() || box.left < extent.left)
            first = place;
        if (places.empty() || box.right >= extent.right)
            last = place;
        extent = places.empty() ? box : extent.enclosing(box);
        places.push_back(place);
        plain = plain && (u_isalnum(static_cast<UChar32>(code)) || isPrime(code));
        if (places.size() == 1 || fontSize > size)
            foot = place.baseline;
        size = std::max(size, fontSize);
    }
    /// Whether a character of it stands below the baseline of its largest print, as an index does, by more than that
    /// part of its size: the scripts of such a term are read in an order of their own, which the brackets would cut.
    bool holdsLowered(double slack) const {
        return std::ranges::any_of(places, [&](const Place& place) { return place.baseline > foot + slack * size; });
    }
};

/// Whether the character stands wholly under the bar, as a denominator's do: its ink, where the file tells it, or its
/// box. A font that tells no ink apart from its boxes may box its glyphs from an ascent far over their letters, as
/// LuaTeX gives Latin Modern the top of the font's box for its ascent: there a character stands under the bar whose
/// baseline lies as far under it as a small letter reaches over its own.
bool hangsUnder(const Place& place, const PdfRect& box, const PdfRect& bar, double size) {
    const double reach = bar.bottom - touching * size;
    if (place.inkTop)
        return *place.inkTop >= reach;
    return box.top >= reach || place.baseline - bar.bottom >= lowestOverBaseline * size;
}

/// Whether the term holds words set apart, as a phrase of text set in a fraction ("path from x"): two of its
/// characters stand further apart than a formula sets its signs. Such a term reads in brackets as a sum does.
bool spacedApart(const Term& term, const std::vector<PdfWord>& words) {
    thread_local std::vector<std::pair<double, double>> spans;
    spans.clear();
    for (const Place& place : term.places) {
        const PdfRect& box = words[place.word].characters[place.at].box;
        spans.emplace_back(box.left, box.right);
    }
    std::ranges::sort(spans);
    double right = spans.empty() ? 0 : spans.front().second;
    for (const auto& [left, end] : spans) {
        if (left - right > formulaGap * term.size)
            return true;
        right = std::max(right, end);
    }
    return false;
}

/// The size of the word's print, as the file gives it where Poppler only guesses it: a browser draws the glyphs of
/// a formula by procedures of the file's own, whose size Poppler guesses from one glyph's width.
double printOf(const PdfWord& word) {
    return word.givenSize > 0 ? word.givenSize : word.fontSize;
}

/// A character of text beside a fraction: where its baseline stands, and the size of its print.
struct TextBeside {
    float baseline;
    double size;
};

/// A character of text in a print larger than the fraction's, as TeX sets a fraction's terms smaller within a line,
/// that stands level with the bar close before or after it, its box across the bar, or past the signs of its formula
/// in the fraction's print, each close to the next, as an office suite sets a formula object's signs in the size of
/// its fraction's terms; none where there is none: a displayed formula sets its fractions in its own size, which read
/// as they are drawn.
std::optional<TextBeside> textBeside(const std::vector<PdfWord>& words, const std::vector<Place>& byBaseline,
                                     const PdfRect& bar, double size, double largest) {
    struct Level {
        PdfRect box;
        double reach;
        bool larger;
        float baseline;
    };
    thread_local std::vector<Level> level;
    level.clear();
    for (auto at = std::ranges::lower_bound(byBaseline, bar.bottom, {}, &Place::baseline);
         at != byBaseline.end() && at->baseline <= bar.bottom + largest; ++at) {
        const PdfWord& word = words[at->word];
        const PdfRect& box = word.characters[at->at].box;
        if (box.top < bar.top && box.bottom > bar.bottom)
            level.push_back({box, printOf(word), fractionSize * printOf(word) >= size, at->baseline});
    }
    const auto found = [](const Level& glyph) { return TextBeside{glyph.baseline, glyph.reach}; };
    // From the bar outwards on each side, as long as each stands close to the one before.
    std::ranges::sort(level, std::greater{}, [](const Level& glyph) { return glyph.box.right; });
    double edge = bar.left;
    for (const Level& glyph : level) {
        if (glyph.box.right > edge + touching * glyph.reach)
            continue;
        if (glyph.box.right < edge - glyph.reach)
            break;
        if (glyph.larger)
            return found(glyph);
        edge = std::min(edge, glyph.box.left);
    }
    std::ranges::sort(level, {}, [](const Level& glyph) { return glyph.box.left; });
    edge = bar.right;
    for (const Level& glyph : level) {
        if (glyph.box.left < edge - touching * glyph.reach)
            continue;
        if (glyph.box.left > edge + glyph.reach)
            break;
        if (glyph.larger)
            return found(glyph);
        edge = std::max(edge, glyph.box.right);
    }
    return std::nullopt;
}

/// How wide the spaces that the file draws on the text's baseline are, at their median; 0 where it draws none there.
/// `spaces` are sorted from the top, each the stretch of the baseline that it takes; `work` is only room to sort in.
float spaceOnBaseline(std::span<const PdfRect> spaces, const TextBeside& text, std::vector<float>& work) {
    work.clear();
    const double level = touching * text.size;
    for (auto at = std::ranges::lower_bound(spaces, text.baseline - level, {}, &PdfRect::top);
         at != spaces.end() && at->top <= text.baseline + level; ++at)
        work.push_back(static_cast<float>(at->width()));
    if (work.empty())
        return 0;
    const auto middle = work.begin() + std::ssize(work) / 2;
    std::ranges::nth_element(work, middle);
    return *middle;
}

/// Whether another of the level rules, sorted from the top, stands within the fraction, as the bar of a fraction in
/// its numerator or denominator does, between the ends of that term. A bar that reaches out past the fraction's ends
/// is of something beside it, as the bar of a root on the line below, set close under the denominator.
bool holdsAnotherBar(std::span<const PdfRect> bars, const PdfRect& bar, const PdfRect& fraction, double slack) {
    for (auto other = std::ranges::lower_bound(bars, fraction.top, {}, &PdfRect::top);
         other != bars.end() && other->top <= fraction.bottom; ++other) {
        if (&*other != &bar && other->left >= fraction.left - slack && other->right <= fraction.right + slack)
            return true;
    }
    return false;
}

} // namespace

void readOverlines(std::vector<PdfWord>& words, std::span<const PdfRect> rules,
                   std::span<const PdfRect> inkOfTextless) {
    if (rules.empty())
        return;
    std::vector<PdfRect> radicals;
    double largest = 0;
    const std::vector<Place> byBaseline = placesOf(words, largest, &radicals);
    std::vector<PdfRect> upright;
    for (const PdfRect& rule : rules) {
        if (rule.height() > rule.width() && rule.width() <= widestUpright)
            upright.push_back(rule);
    }
    std::ranges::sort(upright, {}, &PdfRect::left);
    std::vector<Place> under;
    std::vector<Place> marked;
    for (const PdfRect& rule : rules) {
        if (!(rule.height() > 0) || rule.height() > rule.width())
            continue;
        // The characters of the lines whose baseline lies below the rule, close enough for a bar over the tallest.
        under.clear();
        double size = 0;
        double gap = INFINITY;
        bool crossed = false;
        auto at = std::ranges::lower_bound(byBaseline, rule.bottom, {}, &Place::baseline);
        for (; at != byBaseline.end() && at->baseline <= rule.bottom + highestOverBaseline * largest; ++at) {
            const PdfWord& word = words[at->word];
            const PdfRect& box = word.characters[at->at].box;
            const double height = at->baseline - rule.bottom;
            if (height > highestOverBaseline * word.fontSize || box.right <= rule.left || box.left >= rule.right)
                continue;
            if (at->inkTop ? *at->inkTop < rule.bottom - touching * word.fontSize
                           : height < lowestOverBaseline * word.fontSize) {
                crossed = true;
                break;
            }
            const double middle = (box.left + box.right) / 2;
            if (middle <= rule.left || middle >= rule.right)
                continue;
            under.push_back(*at);
            size = std::max(size, word.fontSize);
            if (at->inkTop)
                gap = std::min(gap, *at->inkTop - rule.bottom);
        }
        if (crossed || under.empty() || (std::isfinite(gap) && gap > clearance * size))
            continue;
        // From the left, as the line reads them: a formula sets its signs closer than a text its words.
        std::ranges::sort(under, {},
                          [&](const Place& place) { return words[place.word].characters[place.at].box.left; });
        double left = rule.right;
        double right = rule.left;
        bool spaced = false;
        for (const Place& place : under) {
            const PdfCharacter& character = words[place.word].characters[place.at];
            spaced = spaced || (right > left && character.box.left - right > formulaGap * size);
            left = std::min(left, character.box.left);
            right = std::max(right, character.box.right);
        }
        if (spaced || std::abs(left - rule.left) > endSlack * size || std::abs(right - rule.right) > endSlack * size ||
            carriesNumerator(words, byBaseline, rule, size) || underlines(words, byBaseline, rule, size) ||
            meetsUpright(upright, rule) || continuesRadical(radicals, inkOfTextless, rule, size))
            continue;
        marked.insert(marked.end(), under.begin(), under.end());
    }
    if (marked.empty())
        return;
    // From the last, so that each insertion leaves the places before it as they were.
    std::ranges::sort(marked,
                      [](const Place& a, const Place& b) { return a.word != b.word ? a.word > b.word : a.at > b.at; });
    for (const Place& place : marked)
        insertAfterGlyph(words[place.word].characters, place.at, std::u32string_view(&combiningOverline, 1));
}

void readFractionsInText(std::vector<PdfWord>& words, std::span<const PdfRect> rules, std::span<const PdfRect> spaces) {
    std::vector<PdfRect> bars;
    for (const PdfRect& rule : rules) {
        if (rule.height() > 0 && rule.height() <= rule.width())
            bars.push_back(rule);
    }
    if (bars.empty())
        return;
    std::ranges::sort(bars, {}, &PdfRect::top);
    double largest = 0;
    const std::vector<Place> byBaseline = placesOf(words, largest, nullptr);
    const auto boxAt = [&](const Place& place) -> const PdfRect& { return words[place.word].characters[place.at].box; };
    const auto sizeAt = [&](const Place& place) { return printOf(words[place.word]); };
    struct Insertion {
        std::uint32_t word;
        std::uint32_t at;
        bool after;
        std::u32string_view text;
    };
    std::vector<Insertion> insertions;
    Term over;
    Term under;
    std::vector<Place> kept;
    // The level spaces that the file draws, sorted from the top once a fraction asks for them.
    std::vector<PdfRect> levelSpaces;
    bool spacesSorted = false;
    std::vector<float> widths;
    for (const PdfRect& bar : bars) {
        // The numerator stands on the bar, its baseline just over it, the denominator hangs under it.
        over.clear();
        under.clear();
        // Its own scripts stand further over the bar than a numerator's reach in their smaller print.
        const auto from =
            std::ranges::lower_bound(byBaseline, bar.top - numeratorReach * largest, {}, &Place::baseline);
        const auto overBar = [&](const Place& place, double size) {
            return bar.top - place.baseline <= numeratorReach * size && crosses(boxAt(place), bar);
        };
        for (auto at = from; at != byBaseline.end() && at->baseline <= bar.top; ++at) {
            if (overBar(*at, sizeAt(*at)))
                over.add(*at, boxAt(*at), sizeAt(*at), words[at->word].characters[at->at].code);
        }
        for (auto at = from; !over.places.empty() && at != byBaseline.end() && at->baseline <= bar.top; ++at) {
            if (!overBar(*at, sizeAt(*at)) && overBar(*at, over.size))
                over.add(*at, boxAt(*at), sizeAt(*at), words[at->word].characters[at->at].code);
        }
        for (auto at = std::ranges::lower_bound(byBaseline, bar.bottom, {}, &Place::baseline);
             at != byBaseline.end() && at->baseline <= bar.bottom + highestOverBaseline * largest; ++at) {
            if (at->baseline - bar.bottom <= highestOverBaseline * sizeAt(*at) && crosses(boxAt(*at), bar) &&
                hangsUnder(*at, boxAt(*at), bar, sizeAt(*at)))
                under.add(*at, boxAt(*at), sizeAt(*at), words[at->word].characters[at->at].code);
        }
        if (over.places.empty() || under.places.empty())
            continue;
        // A glyph in print larger than the other term's by more than a fraction's terms are set smaller than their
        // text stands on the line below or above, as a tall root's sign set close under the denominator.
        const auto keepWithin = [&](Term& term, double otherSize) {
            if (fractionSize * term.size <= otherSize)
                return;
            kept.assign(term.places.begin(), term.places.end());
            term.clear();
            for (const Place& place : kept) {
                if (fractionSize * sizeAt(place) <= otherSize)
                    term.add(place, boxAt(place), sizeAt(place), words[place.word].characters[place.at].code);
            }
        };
        keepWithin(under, over.size);
        keepWithin(over, under.size);
        if (over.places.empty() || under.places.empty() || over.holdsLowered(touching) || under.holdsLowered(touching))
            continue;
        const double size = std::max(over.size, under.size);
        const double slack = endSlack * size;
        const PdfRect both = over.extent.enclosing(under.extent);
        const auto centred = [&](const Term& term) {
            return std::abs((term.extent.left + term.extent.right) - (bar.left + bar.right)) / 2 <= offCentre * size;
        };
        // Each term stands within the bar's ends, centred on it: the wider of them may fall short of its ends, as a
        // browser's bar reaches past the box of the closing bracket that ends a numerator.
        if (both.left < bar.left - slack || both.right > bar.right + slack || !centred(over) || !centred(under))
            continue;
        const std::optional<TextBeside> text = textBeside(words, byBaseline, bar, size, largest);
        if (!text || holdsAnotherBar(bars, bar, both, slack))
            continue;
        if (!spacesSorted) {
            std::ranges::copy_if(spaces, std::back_inserter(levelSpaces),
                                 [](const PdfRect& space) { return space.height() == 0; });
            std::ranges::sort(levelSpaces, {}, &PdfRect::top);
            spacesSorted = true;
        }
        // Its terms are words of that text, whose spaces measure theirs.
        const float space = spaceOnBaseline(levelSpaces, *text, widths);
        for (const Term* term : {&over, &under}) {
            for (const Place& place : term->places)
                words[place.word].spaceOfText = space;
        }
        const bool overPlain = over.plain && !spacedApart(over, words);
        const bool underPlain = under.plain && !spacedApart(under, words);
        const auto enclose = [&](const Term& term, bool plain, std::u32string_view closing) {
            insertions.push_back({term.first.word, term.first.at, false, plain ? U"" : U"("});
            insertions.push_back({term.last.word, term.last.at, true, closing});
        };
        enclose(over, overPlain, overPlain ? U"/" : U")/");
        enclose(under, underPlain, underPlain ? U"" : U")");
    }
    // From the last, so that each insertion leaves the places before it as they were.
    std::ranges::sort(insertions, [](const Insertion& a, const Insertion& b) {
        return a.word != b.word ? a.word > b.word : a.at != b.at ? a.at > b.at : a.after > b.after;
    });
    for (const Insertion& insertion : insertions) {
        if (insertion.text.empty())
            continue;
        std::vector<PdfCharacter>& characters = words[insertion.word].characters;
        if (insertion.after) {
            insertAfterGlyph(characters, insertion.at, insertion.text);
            continue;
        }
        // A glyph of its own, of no advance, where the term begins.
        PdfCharacter opening = characters[insertion.at];
        opening.code = insertion.text.front();
        opening.box.right = opening.box.left;
        characters.insert(characters.begin() + insertion.at, opening);
    }
}

} // namespace ust
