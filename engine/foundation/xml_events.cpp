#include "foundation/xml_events.h"

#include "foundation/text.h"

#include <utility>

namespace ust::XML {

namespace {

/// Preformatted text longer than this, which would make a page too large to show, is given in pieces of about
/// `preformattedPiece` bytes. Each piece after the first is a span of its own that begins a line, so that a page can
/// end between two of them, and a shorter text keeps the ids that it has always had.
constexpr std::size_t longestPreformattedRun = 128 << 10;
constexpr std::size_t preformattedPiece = 4 << 10;

/// Where the piece that starts at `start` ends: after the last line break within the piece's size, or after the
/// first one past it for a longer line.
std::size_t endOfPiece(std::string_view text, std::size_t start) {
    if (text.size() - start <= preformattedPiece)
        return text.size();
    std::size_t lineEnd = text.rfind('\n', start + preformattedPiece);
    if (lineEnd == std::string_view::npos || lineEnd < start)
        lineEnd = text.find('\n', start + preformattedPiece);
    return lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
}

/// Line feeds become spaces. Tabs and carriage returns go, unless one alone separates words.
std::string flattened(std::string_view text) {
    std::string flat;
    flat.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\t' && text[at] != '\r')
            flat += text[at] == '\n' ? ' ' : text[at];
        else if (!flat.ends_with(' ') && at + 1 < text.size() && !isSpace(text[at + 1]))
            flat += ' ';
    }
    return flat;
}

} // namespace

void EventProcessor::startElement(std::string_view writtenName, AttributeList attributes) {
    namespaces_.enter(attributes);
    if (!handlers_.onStart)
        return;
    std::string spelt;
    const std::string_view name = namespaces_.elementName(writtenName, spelt);
    namespaces_.respellAttributes(attributes);
    deliverRun();
    justOpened_ = true;
    inPre_ = inPre_ || name == "pre";
    if (name == "math" && !formula_)
        formula_.emplace(Formula{.displayed = attributes["display"] == "block"});
    if (formula_) {
        formula_->inAnnotation = formula_->inAnnotation || name == "annotation";
        if (!formula_->inAnnotation)
            formula_->markup.append("<").append(name).append(">");
    }
    if (!attributes.getAttribute("id"))
        addGeneratedId(attributes);
    handlers_.onStart(name, attributes);
}

void EventProcessor::endElement(std::string_view writtenName) {
    std::string spelt;
    const std::string_view name = namespaces_.elementName(writtenName, spelt);
    namespaces_.leave();
    if (!handlers_.onEnd)
        return;
    deliverRun();
    justOpened_ = false;
    if (formula_ && !formula_->inAnnotation)
        formula_->markup.append("</").append(name).append(">");
    if (formula_ && name == "annotation")
        formula_->inAnnotation = false;
    handlers_.onEnd(name);

    if (name == "math" && formula_) {
        Formula formula = *std::exchange(formula_, std::nullopt);
        AttributeList attributes{{"class", "mathAlt"},
                                 {"alt", std::move(formula.plainText)},
                                 {"original", std::move(formula.markup)},
                                 {"annotation", std::move(formula.annotation)}};
        if (formula.displayed)
            attributes.emplace_back("display", "block");
        deliverSpan(std::move(attributes), "e");
    }
    inPre_ = inPre_ && name != "pre";
}

void EventProcessor::deliverRun() {
    if (!run_.empty() && handlers_.onCharacters) {
        if (formula_ && formula_->inAnnotation) {
            formula_->annotation += run_;
        } else if (formula_) {
            appendXmlEscaped(formula_->markup, run_);
            formula_->plainText += run_;
        }
        if (inPre_ && !formula_ && run_.size() > longestPreformattedRun)
            deliverPreformatted(run_);
        else if (justOpened_ || inPre_)
            handlers_.onCharacters(run_);
        else if (isBlank(run_))
            handlers_.onCharacters(flattened(run_));
        else
            deliverSpan({}, flattened(run_));
    }
    // The room of a long run is given back, rather than held to the end of the document.
    constexpr std::size_t longRun = 1 << 20;
    if (run_.capacity() > longRun)
        std::string().swap(run_);
    else
        run_.clear();
}

void EventProcessor::deliverPreformatted(std::string_view text) {
    std::size_t end = endOfPiece(text, 0);
    handlers_.onCharacters(text.substr(0, end));
    for (std::size_t start = end; start < text.size(); start = end) {
        end = endOfPiece(text, start);
        deliverSpan({}, text.substr(start, end - start));
    }
}

void EventProcessor::deliverSpan(AttributeList attributes, std::string_view text) {
    AttributeList all;
    addGeneratedId(all);
    std::ranges::move(attributes, std::back_inserter(all));
    if (handlers_.onStart)
        handlers_.onStart("span", all);
    if (handlers_.onCharacters)
        handlers_.onCharacters(text);
    if (handlers_.onEnd)
        handlers_.onEnd("span");
}

void EventProcessor::addGeneratedId(AttributeList& attributes) {
    if (handlers_.idPrefix)
        attributes.emplace_back("id", *handlers_.idPrefix + std::to_string(nextId_++));
}

} // namespace ust::XML
