#include "office/pdf_overlines.h"

#include "office/pdf_words.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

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

} // namespace

void readOverlines(std::vector<PdfWord>& words, std::span<const PdfRect> rules,
                   std::span<const PdfRect> inkOfTextless) {
    if (rules.empty())
        return;
    std::vector<Place> byBaseline;
    std::vector<PdfRect> radicals;
    double largest = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const PdfWord& word = words[w];
        if (word.rotation != 0 || !word.baseline)
            continue;
        largest = std::max(largest, word.fontSize);
        for (std::size_t at = 0; at < word.characters.size(); ++at) {
            const PdfCharacter& character = word.characters[at];
            if (isRadical(character.code))
                radicals.push_back(character.box);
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
    for (const Place& place : marked) {
        std::vector<PdfCharacter>& characters = words[place.word].characters;
        std::size_t end = place.at + 1;
        while (end < characters.size() && characters[end].continuesGlyph)
            ++end;
        // A further letter of the glyph, of no advance at its end, as a mark that takes no room stands.
        PdfCharacter bar = characters[place.at];
        bar.code = combiningOverline;
        bar.continuesGlyph = true;
        bar.box.left = bar.box.right;
        characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(end), bar);
    }
}

} // namespace ust
