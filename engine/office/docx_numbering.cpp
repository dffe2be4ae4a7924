#include "office/docx_numbering.h"

#include "foundation/log.h"
#include "foundation/number_text.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "foundation/xml_parser.h"
#include "office/docx_number_formats.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace ust {
namespace {

/// Bullets, and levels that show no number, are no numbered list.
std::string_view listTagOf(std::string_view format) {
    return isOneOf(format, {"bullet", "none"}) ? "ul" : "ol";
}

/// Whether the text holds a character of the private use areas, which only a font of the writer's own gives a meaning.
bool holdsPrivateCode(std::string_view text) {
    while (!text.empty()) {
        const char32_t code = utf8_firstCharacter(text);
        if ((code >= 0xE000 && code <= 0xF8FF) || (code >= 0xF0000 && code <= 0x10FFFF))
            return true;
        text.remove_prefix(std::min(std::max<std::size_t>(1, utf8_characterLength(text)), text.size()));
    }
    return false;
}

/// The word processor's own labels take a few dozen bytes. One past this is a fault of the file, and is cut there, so
/// that no pattern can make a label that outgrows the document.
constexpr std::size_t longestLabel = 1024;

/// What the word processor shows for the level of an item: its text with each "%N" replaced by the number of level N
/// in that level's format. `numberAt` gives the number of a level, counted from 0. `cut` tells whether the label was
/// cut at its bound.
template <class NumberAt>
std::string labelOf(const DocxNumbering::Levels& levels, const DocxNumbering::Level& level, int index,
                    NumberAt numberAt, bool& cut) {
    const std::string ownPattern = "%" + std::to_string(index + 1) + ".";
    const std::string_view pattern = level.text                 ? std::string_view(*level.text)
                                     : level.format == "bullet" ? "\u2022"
                                                                : std::string_view(ownPattern);
    std::string label;
    std::size_t literal = 0;
    const auto flushLiteral = [&](std::size_t end) {
        label += inSymbolFont(level.font, pattern.substr(literal, end - literal));
    };
    for (std::size_t at = 0; at < pattern.size() && label.size() <= longestLabel; ++at) {
        if (pattern[at] != '%' || at + 1 >= pattern.size() || pattern[at + 1] < '1' || pattern[at + 1] > '9')
            continue;
        flushLiteral(at);
        const int shown = pattern[at + 1] - '1';
        const auto shownLevel = levels.find(std::to_string(shown));
        const DocxNumbering::Level* of = shownLevel == levels.end() ? nullptr : &shownLevel->second;
        const std::string_view format = !of || level.isLegal ? "decimal" : std::string_view(of->format);
        label += formatListNumber(format.empty() ? "decimal" : format, numberAt(shown, of),
                                  of ? std::string_view(of->customFormat) : "");
        literal = at + 2;
        ++at;
    }
    if (label.size() <= longestLabel)
        flushLiteral(pattern.size());
    // A bullet of a private code stands for a picture of a font that no table here knows, which the reader's machine
    // may well lack, where it would show as a box and be heard as nothing: it is shown as the plain bullet.
    if (level.format == "bullet" && holdsPrivateCode(label))
        label = "\u2022";
    cut = label.size() > longestLabel;
    if (cut)
        label.resize(utf8_prefix(label, longestLabel).size());
    if (!label.empty() && level.suffix != "nothing")
        label += ' ';
    return label;
}

} // namespace

DocxNumbering::DocxNumbering(const StreamPtr& part, const WordStyles* styles, XML::Parsed* outcome) {
    // An instance starts as a copy of its abstract numbering, which the schema puts first, and may override its levels.
    std::map<std::string, Levels> abstracts;
    // Abstract numberings that take their levels from the numbering of a list style.
    std::map<std::string, std::string> styleLinks;
    std::string abstractId;
    Levels* levels = nullptr;
    Instance* instance = nullptr;
    std::string level;
    bool inOverride = false;
    std::set<std::string> unsupported;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        const std::string& value = attributes["w:val"];
        if (name == "w:abstractNum") {
            abstractId = attributes["w:abstractNumId"];
            levels = &abstracts[abstractId];
            instance = nullptr;
        } else if (!instance && levels && name == "w:numStyleLink") {
            styleLinks[abstractId] = value;
        } else if (name == "w:num") {
            instance = &instances_[attributes["w:numId"]];
            levels = &instance->levels;
        } else if (name == "w:lvlOverride") {
            level = attributes["w:ilvl"];
            inOverride = true;
        } else if (name == "w:lvl") {
            level = attributes["w:ilvl"];
        } else if (instance && name == "w:abstractNumId") {
            instance->abstractId = value;
            *levels = abstracts[value];
        } else if (levels && (name == "w:start" || name == "w:startOverride")) {
            (*levels)[level].start = value;
            (*levels)[level].startsAgain = inOverride;
        } else if (levels && name == "w:lvlRestart") {
            (*levels)[level].restartAfter = leadingNumber<int>(value);
        } else if (levels && name == "w:numFmt") {
            (*levels)[level].format = value;
            (*levels)[level].customFormat = utf8_prefix(attributes["w:format"], longestLabel);
            if (!value.empty() && !isKnownNumberFormat(value) && unsupported.insert(value).second)
                ustLog(LogLevel::Error, "translateNumberFormat", "Unsupported number format: %s", value.c_str());
        } else if (levels && name == "w:lvlText") {
            const bool isNull = isOneOf(attributes["w:null"], {"1", "true", "on"});
            // Past the bound of a label, a pattern shows nothing more; each instance keeps a copy of it.
            (*levels)[level].text = isNull ? "" : std::string(utf8_prefix(value, longestLabel));
        } else if (levels && name == "w:isLgl") {
            (*levels)[level].isLegal = isOneOf(value, {"", "1", "true", "on"});
        } else if (levels && name == "w:suff") {
            (*levels)[level].suffix = value;
        } else if (levels && name == "w:pStyle") {
            (*levels)[level].styleId = value;
        } else if (levels && name == "w:rFonts") {
            const std::string* font = attributes.getAttribute("w:ascii");
            (*levels)[level].font = font ? *font : attributes["w:hAnsi"];
        }
    };
    const auto onEnd = [&](std::string_view name) {
        if (name == "w:lvlOverride")
            inOverride = false;
    };
    const XML::Parsed parsed = XML::parseStream(part, {.onStart = onStart, .onEnd = onEnd});
    if (outcome)
        *outcome = parsed;
    if (styles)
        linkStyles(styleLinks, *styles);
}

void DocxNumbering::linkStyles(const std::map<std::string, std::string>& styleLinks, const WordStyles& styles) {
    const auto linkedFrom = [&](const Instance& instance) -> const Instance* {
        const auto link = styleLinks.find(instance.abstractId);
        if (link == styleLinks.end())
            return nullptr;
        const Instance* linked = findInstance(styles.findStyle(link->second).numId);
        // The style's own numbering defines the levels, and links to nothing further.
        return linked && !styleLinks.contains(linked->abstractId) ? linked : nullptr;
    };
    std::map<std::string, Instance> resolved;
    for (const auto& [numId, instance] : instances_) {
        const Instance* linked = linkedFrom(instance);
        if (!linked)
            continue;
        Instance taken = *linked;
        // What the instance overrides holds over the style's levels: a whole level, or where it starts.
        for (const auto& [index, level] : instance.levels) {
            if (!level.format.empty() || level.text)
                taken.levels[index] = level;
            else if (!level.start.empty()) {
                taken.levels[index].start = level.start;
                taken.levels[index].startsAgain = level.startsAgain;
            }
        }
        resolved.emplace(numId, std::move(taken));
    }
    for (auto& [numId, instance] : resolved)
        instances_[numId] = std::move(instance);
}

const DocxNumbering::Instance* DocxNumbering::findInstance(const std::string& numId) const {
    const auto found = instances_.find(numId);
    return found == instances_.end() ? nullptr : &found->second;
}

std::string DocxNumbering::findStyleLevel(const std::string& numId, const std::string& styleId) const {
    const Instance* instance = findInstance(numId);
    if (!instance || styleId.empty())
        return {};
    const auto found =
        std::ranges::find(instance->levels, styleId, [](const auto& level) { return level.second.styleId; });
    return found == instance->levels.end() ? std::string() : found->first;
}

std::optional<DocxListFacts> DocxListCounter::count(const std::string& numId, const std::string& level) {
    const DocxNumbering::Instance* instance = numbering_.findInstance(numId);
    if (!instance)
        return std::nullopt;
    const auto found = instance->levels.find(level);
    if (found == instance->levels.end())
        return std::nullopt;

    // An instance without an abstract numbering counts alone, under a name that no abstract numbering has.
    std::map<int, int>& counts = counts_[instance->abstractId.empty() ? "/" + numId : instance->abstractId];
    const int index = leadingNumber<int>(level);
    const auto used = counts.find(index);
    const bool startsAgain = found->second.startsAgain && startedAgain_.emplace(numId, level).second;
    // Pages number a list from one unless it says otherwise, and so the engine always has.
    const int start = found->second.start.empty() ? 1 : leadingNumber<int>(found->second.start);
    const int next = used == counts.end() ? start : used->second + (used->second < std::numeric_limits<int>::max());
    const int number = startsAgain ? start : next;
    counts[index] = number;
    std::erase_if(counts, [&](const auto& deeper) {
        if (deeper.first <= index)
            return false;
        const auto deeperLevel = instance->levels.find(std::to_string(deeper.first));
        const std::optional<int> after =
            deeperLevel == instance->levels.end() ? std::nullopt : deeperLevel->second.restartAfter;
        // A level named that is not shallower is no rule at all.
        return !after || *after > deeper.first || (*after > 0 && index < *after);
    });

    // A shallower level that has not been used yet shows where it would start.
    const auto numberAt = [&](int shown, const DocxNumbering::Level* of) {
        if (shown == index)
            return number;
        const auto counted = counts.find(shown);
        if (counted != counts.end())
            return counted->second;
        return !of || of->start.empty() ? 1 : leadingNumber<int>(of->start);
    };
    bool cut = false;
    std::string label = labelOf(instance->levels, found->second, index, numberAt, cut);
    if (cut && !std::exchange(toldOfLongLabel_, true))
        ustLog(LogLevel::Error, "labelOf", "A list label longer than %zu bytes was cut: numbering %s, level %s",
               longestLabel, numId.c_str(), level.c_str());
    return DocxListFacts{numId, index, listTagOf(found->second.format), number, std::move(label)};
}

} // namespace ust
