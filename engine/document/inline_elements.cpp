#include "document/inline_elements.h"

#include "foundation/text.h"

namespace ust {
namespace {

/// Whether the element runs on within the words around it.
bool isInlineElement(std::string_view name) {
    // Those of HTML and of DTBook. A synthetic span carries the text that follows an end tag. DTBook's noteref is not
    // among them, since a note's number is a word of its own.
    return isOneOf(name,
                   {"a",    "abbr",   "acronym", "b",   "bdi", "bdo",  "big", "cite", "code", "data", "del",  "dfn",
                    "em",   "font",   "i",       "ins", "kbd", "mark", "q",   "rb",   "ruby", "s",    "samp", "small",
                    "span", "strike", "strong",  "sub", "sup", "time", "tt",  "u",    "var",  "w",    "wbr"});
}

} // namespace

bool isNoteReference(const XML::AttributeList& attributes) {
    return hasWord(attributes["epub:type"], "noteref") || hasWord(attributes["role"], "doc-noteref") ||
           hasWord(attributes["class"], "noteref");
}

bool showsInItsLine(std::string_view name) {
    return isInlineElement(name) || name == "noteref";
}

bool setsBlocksApart(std::string_view name) {
    return !showsInItsLine(name) &&
           !isOneOf(name, {"annoref", "audio",    "br",   "button",   "canvas",   "embed",    "iframe", "input",
                           "label",   "lic",      "math", "meter",    "nobr",     "noscript", "object", "output",
                           "picture", "progress", "rp",   "rt",       "rtc",      "script",   "select", "sent",
                           "source",  "style",    "svg",  "template", "textarea", "track",    "video"});
}

bool isListElement(std::string_view name) {
    return isOneOf(name, {"ul", "ol", "list"});
}

bool isOrderedList(std::string_view name, const XML::AttributeList& attributes) {
    return name == "ol" || (name == "list" && attributes["type"] == "ol");
}

bool separatesWords(std::string_view name, const XML::AttributeList& attributes) {
    return !isInlineElement(name) || isNoteReference(attributes);
}

} // namespace ust
