#include "html/content_html_generator.h"

#include "document/inline_elements.h"
#include "foundation/text.h"
#include "html/fragment_markup.h"

namespace ust {

bool ContentHTMLGenerator::isContentDocument(const ManifestItem& item) {
    return isOneOf(item.mediaType, {"text/html", "application/xhtml+xml"}) && item.href != "ncc.html";
}

std::shared_ptr<const HTMLDom> ContentHTMLGenerator::addSource(const ManifestItem& source) {
    sources_.push_back(&source);
    return domOf(source);
}

void ContentHTMLGenerator::startPageAt(std::size_t step, std::size_t number, const TextFragment* within) {
    // EPUB pages have always gone by this name too.
    startPage("daisy202FulltextHTMLGenerator", number);
    pageStarts_.push_back({sources_.empty() ? 0 : sources_.size() - 1, step, within});
}

void ContentHTMLGenerator::forEachStretch(std::size_t page, const std::function<void(const Stretch&)>& visit) const {
    const Place start = pageStarts_[page];
    const Place end = page + 1 < pageStarts_.size() ? pageStarts_[page + 1] : Place{sources_.size()};
    // A page that ends within a text holds the step that enters its element.
    const std::size_t endStep = end.step + (end.within != nullptr);
    for (std::size_t source = start.source; source < end.source + (endStep > 0); ++source) {
        const auto dom = domOf(*sources_[source]);
        // A file that has gone or changed since it was divided has fewer steps.
        const std::span<const HTMLDom::Step> all(dom->steps);
        const auto upToEnd = source == end.source ? all.first(std::min(endStep, all.size())) : all;
        const std::size_t first = source == start.source ? std::min(start.step, upToEnd.size()) : 0;
        visit({*sources_[source], upToEnd.first(first), upToEnd.subspan(first),
               source == start.source ? start.within : nullptr, source == end.source ? end.within : nullptr});
    }
}

std::shared_ptr<const HTMLDom> ContentHTMLGenerator::domOf(const ManifestItem& source) const {
    std::unique_lock lock(latestMutex_);
    if (latestSource_ == &source)
        return latestDom_;
    lock.unlock();

    const StreamPtr stream = document().resourceManager.loadResource(locationOf(document(), source), source.mediaType);
    auto dom = std::make_shared<const HTMLDom>(parseHTMLDom(source, stream));
    lock.lock();
    // A streamed document that did not arrive is asked for again.
    latestSource_ = dom->steps.empty() ? nullptr : &source;
    return latestDom_ = std::move(dom);
}

namespace {

bool isBlock(std::string_view name) {
    return headingLevelOf(name) > 0 ||
           isOneOf(name, {"address",  "article", "aside",  "blockquote", "dd",      "details", "div", "dl", "dt",
                          "fieldset", "figure",  "footer", "form",       "header",  "hgroup",  "hr",  "li", "main",
                          "nav",      "ol",      "p",      "pre",        "section", "table",   "tr",  "ul"});
}

bool isDrawing(std::string_view name) {
    return name == "svg" || name == "math";
}

/// What a page would rather not divide.
bool isWhole(std::string_view name) {
    return isOneOf(name, {"figure", "td", "th"});
}

} // namespace

// An element's text is all that comes before the next element.
void PageBreaks::enter(const HTMLDom::Element& element) {
    drawings_ += isDrawing(element.name);
    wholes_ += isWhole(element.name);
    preformatted_ += element.name == "pre";
    followsBlock_ = false;
    followsLineBreak_ = element.text.ends_with('\n');
}

void PageBreaks::leave(const HTMLDom::Element& element) {
    drawings_ -= drawings_ > 0 && isDrawing(element.name);
    wholes_ -= wholes_ > 0 && isWhole(element.name);
    preformatted_ -= preformatted_ > 0 && element.name == "pre";
    followsBlock_ = followsBlock_ || isBlock(element.name);
}

bool PageBreaks::allowsBefore(const HTMLDom::Step& step, const Markup& page, std::size_t texts) const {
    const std::size_t size = page.size();
    const std::size_t pictures = std::min(size, page.embedded().bytes);
    if (size <= pageSize_ || drawings_ > 0)
        return false;
    if (texts >= fewestTexts && (size - pictures) / 2 > pageSize_)
        return true;
    const bool isFull = texts >= fewestTexts || pictures > pageSize_;
    const bool startsLine = preformatted_ > 0 && followsLineBreak_;
    return isFull && wholes_ == 0 && (step.startsPart || followsBlock_ || startsLine || isBlock(step.element->name));
}

bool showsWithoutWords(std::string_view name) {
    return isOneOf(name, {"a", "br", "hr", "img", "wbr"});
}

std::string_view flattenedElementName(std::string_view name, const XML::AttributeList& attributes) {
    if (showsWithoutWords(name))
        return name;
    return separatesWords(name, attributes) ? "div" : "span";
}

const Text* findLinkedText(const Document& document, const ManifestItem& source, const HTMLDom::Element& element) {
    const std::string& id = element.attributes["id"];
    return id.empty() ? nullptr : itemAs<Text>(document.syncIndex.find(source.href, id));
}

std::string locationOf(const Document& document, const ManifestItem& source) {
    return document.resourceManager.getUri(source.guid).value_or(source.href);
}

void writeImageTag(Markup& page, Document& document, const std::string& location, const HTMLDom::Element& image) {
    const std::string* description = image.attributes.getAttribute("alt");
    writeImageAt(page, document, description ? std::optional<std::string_view>(*description) : std::nullopt, location,
                 image.attributes["src"]);
}

void writeSvgPicture(Markup& page, Document& document, const std::string& location, const HTMLDom::Element& image) {
    const std::string* address = image.attributes.getAttribute("xlink:href");
    writePicture(page, document, "href", location, address ? *address : image.attributes["href"]);
}

void writeEndTag(Markup& page, std::string_view element) {
    if (element != "br")
        page << "</" << element << ">";
}

} // namespace ust
