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
    std::string level;
    std::set<std::string> unsupported;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        const std::string& value = attributes["w:val"];
        if (name == "w:abstractNum") {
            levels = &abstracts[attributes["w:abstractNumId"]];
        } else if (name == "w:num") {
            levels = &instances_[attributes["w:numId"]];
        } else if (name == "w:lvl" || name == "w:lvlOverride") {
            level = attributes["w:ilvl"];
        } else if (levels && name == "w:abstractNumId") {
            *levels = abstracts[value];
        } else if (levels && (name == "w:start" || name == "w:startOverride")) {
            (*levels)[level].start = value;
        } else if (levels && name == "w:numFmt") {
            (*levels)[level].format = value;
            if (!translateNumberFormat(value) && unsupported.insert(value).second)
                ustLog(LogLevel::Error, "translateNumberFormat", "Unsupported number format: %s", value.c_str());
        }
    };
    const XML::Parsed parsed = XML::parseStream(part, {.onStart = onStart});
    if (outcome)
        *outcome = parsed;
}

std::optional<DocxListFacts> DocxNumbering::listFacts(const std::string& numId, const std::string& level) const {
    const auto instance = instances_.find(numId);
    if (instance == instances_.end() || !instance->second.contains(level))
        return std::nullopt;
    const Level& found = instance->second.at(level);
    const ListFormat* format = translateNumberFormat(found.format);
    if (!format)
        return std::nullopt;
    return DocxListFacts{numId, leadingNumber<int>(level), format->listTag, format->listStyleType, found.start};
}

} // namespace ust
