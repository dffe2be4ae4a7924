#include "office/docx_numbering.h"

#include "foundation/log.h"
#include "foundation/number_text.h"
#include "foundation/xml_parser.h"

#include <algorithm>
#include <set>

namespace ust {
namespace {

struct ListFormat {
    std::string_view numberFormat;
    std::string_view listTag;
    std::string_view listStyleType;
};

constexpr ListFormat listFormats[] = {
    {"bullet", "ul", "disc"},
    {"cardinalText", "ol", "upper-alpha"},
    {"chicago", "ul", "bullet"},
    {"decimal", "ol", "decimal"},
    {"decimalEnclosedCircle", "ol", "decimal"},
    {"decimalEnclosedFullstop", "ol", "decimal"},
    {"decimalEnclosedParen", "ol", "decimal"},
    {"decimalZero", "ol", "decimal-leading-zero"},
    {"lowerLetter", "ol", "lower-alpha"},
    {"lowerRoman", "ol", "lower-roman"},
    {"none", "ul", "none"},
    {"ordinalText", "ol", "upper-alpha"},
    {"upperLetter", "ol", "upper-alpha"},
    {"upperRoman", "ol", "upper-roman"},
};

const ListFormat* translateNumberFormat(std::string_view numberFormat) {
    const auto* format = std::ranges::find(listFormats, numberFormat, &ListFormat::numberFormat);
    return format == std::end(listFormats) ? nullptr : format;
}

} // namespace

DocxNumbering::DocxNumbering(const StreamPtr& part, XML::Parsed* outcome) {
    // An instance starts as a copy of its abstract numbering, which the schema puts first, and may override its levels.
    std::map<std::string, Levels> abstracts;
    Levels* levels = nullptr;
    Instance* instance = nullptr;
    std::string level;
    bool inOverride = false;
    std::set<std::string> unsupported;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        const std::string& value = attributes["w:val"];
        if (name == "w:abstractNum") {
            levels = &abstracts[attributes["w:abstractNumId"]];
            instance = nullptr;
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
            if (!translateNumberFormat(value) && unsupported.insert(value).second)
                ustLog(LogLevel::Error, "translateNumberFormat", "Unsupported number format: %s", value.c_str());
        }
    };
    const auto onEnd = [&](std::string_view name) {
        if (name == "w:lvlOverride")
            inOverride = false;
    };
    const XML::Parsed parsed = XML::parseStream(part, {.onStart = onStart, .onEnd = onEnd});
    if (outcome)
        *outcome = parsed;
}

const DocxNumbering::Instance* DocxNumbering::findInstance(const std::string& numId) const {
    const auto found = instances_.find(numId);
    return found == instances_.end() ? nullptr : &found->second;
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
    const int number = used == counts.end() || startsAgain ? start : used->second + 1;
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

    const ListFormat* format = translateNumberFormat(found->second.format);
    if (!format)
        return std::nullopt;
    return DocxListFacts{numId, index, format->listTag, format->listStyleType, number};
}

} // namespace ust
