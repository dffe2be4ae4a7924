#include "loaders/element_words.h"

#include "foundation/text.h"

#include <algorithm>

namespace ust {
namespace {

/// The elements whose text is never read as part of a sentence.
bool isSilent(std::string_view name, const XML::AttributeList& attributes) {
    return isOneOf(name, {"rt", "rp", "rtc", "style", "script", "annotation", "annotation-xml"}) ||
           attributes.hasAttributeValue("class", "mathAlt");
}

} // namespace

void ElementWords::onStart(std::string_view lowerName, const XML::AttributeList& attributes) {
    const bool silent = isSilent(lowerName, attributes);
    const Open& open = open_.emplace_back(Open{!silent && separatesWords(lowerName, attributes), silent});
    silentDepth_ += open.silent;
    if (open.separates)
        append(" ");
}

void ElementWords::onCharacters(std::string_view characters) {
    append(characters);
}

std::optional<ElementWords::Words> ElementWords::onEnd() {
    if (open_.empty())
        return std::nullopt;
    const Open ended = open_.back();
    silentDepth_ -= ended.silent;
    if (ended.separates)
        append(" ");
    std::optional<Words> words;
    if (!captures_.empty() && captures_.back().depth == open_.size()) {
        const Capture& capture = captures_.back();
        const std::string_view gathered = std::string_view(gathered_).substr(capture.start);
        words = Words{capture.text, std::string(trimmed(gathered)), gathered.ends_with(' ')};
    }
    while (!captures_.empty() && captures_.back().depth == open_.size())
        captures_.pop_back();
    if (captures_.empty())
        gathered_.clear();
    open_.pop_back();
    return words;
}

void ElementWords::capture(Text& text) {
    captures_.push_back({&text, open_.size(), gathered_.size()});
}

bool ElementWords::isCapturing(const Text& text) const {
    return std::ranges::any_of(captures_, [&](const Capture& capture) { return capture.text == &text; });
}

void ElementWords::append(std::string_view characters) {
    if (captures_.empty() || silentDepth_ > 0)
        return;
    for (const char c : characters) {
        if (!isSpace(c))
            gathered_ += c;
        else if (!gathered_.empty() && gathered_.back() != ' ')
            gathered_ += ' ';
    }
}

} // namespace ust
