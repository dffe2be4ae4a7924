#include "html/epub3_element_writer.h"

#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "html/content_html_generator.h"
#include "html/fragment_markup.h"
#include "html/safe_markup.h"

#include <ranges>
#include <utility>

namespace ust {
namespace {

constexpr std::string_view pdfMediaType = "application/pdf";

bool hasFragments(const Text& text) {
    return text.find<TextFragment>() != nullptr;
}

/// The item that a link within the book leads to. One without an id leads to the start of its file.
AnchorTarget findTarget(const Document& document, const Link& link) {
    AnchorTarget target = document.translateSmilAnchorLink(link.file + "#" + link.fragment, false);
    if (link.fragment.empty() && target.section && target.section->mainSeq)
        target.item = target.section->mainSeq->find<Event>();
    return target;
}

} // namespace

Epub3ElementWriter::Epub3ElementWriter(Document& document, const ManifestItem& source, Markup& page, bool markWords,
                                       PageIdsInUse ids)
    : Epub3ElementWriter(document, source, locationOf(document, source), page, markWords, ids) {}

std::string Epub3ElementWriter::hrefOf(const std::string& location) const {
    const auto guid = document_.resourceManager.getGuid(location);
    const ManifestItem* item = guid ? document_.manifest.findByGuid(*guid) : nullptr;
    return item ? item->href : location;
}

Epub3ElementWriter::OpenElement Epub3ElementWriter::opening(const Element& element) const {
    Vocabulary vocabulary = open_.empty() ? Vocabulary::Html : open_.back().vocabulary;
    std::string_view name = writtenElementName(element.name, vocabulary == Vocabulary::Svg);
    if (name == "svg" || name == "math")
        vocabulary = name == "svg" ? Vocabulary::Svg : Vocabulary::MathMl;
    // At a "span" a browser would end the drawing or the formula.
    if (name == "span" && vocabulary != Vocabulary::Html)
        name = vocabulary == Vocabulary::Svg ? "tspan" : "mtext";
    return {&element, name, vocabulary};
}

bool Epub3ElementWriter::showsParagraphs(const Element& element, const Text& text) const {
    const OpenElement open = opening(element);
    return open_.size() < deepestPageNesting && open.vocabulary == Vocabulary::Html && !open.name.empty() &&
           open.name != "a" && element.name != "img" && element.name != "object" &&
           element.attributes["class"] != "mathAlt" && hasFragments(text);
}

bool Epub3ElementWriter::enter(const Element& element, const Text* text, const TextFragment* from,
                               const TextFragment* to) {
    OpenElement& open = push(element);
    const bool flattened = open_.size() > deepestPageNesting;
    if (flattened && open.vocabulary != Vocabulary::Html) {
        // A drawing is no drawing without its nesting, so it is told in its place; a formula's words still follow it.
        if (open_.size() == 1 || open_[open_.size() - 2].vocabulary == Vocabulary::Html)
            page_ << R"(<span class="ust_leftOutPicture">)"
                  << (open.vocabulary == Vocabulary::Svg ? "Drawing" : "Formula") << " nested too deep to show</span>";
        open.name = {};
    }
    // One without a text of its own shows nothing where it stands, and only its children show.
    if (flattened && !text && !showsWithoutWords(open.name))
        open.name = {};
    if (open.name.empty())
        return false;
    if (flattened)
        open.name = flattenedElementName(open.name, element.attributes);
    bool counts = false;
    if (text && open.vocabulary == Vocabulary::Html)
        counts = writeSyncedElement(open, *text, from, to);
    else
        writePlainElement(open);
    if (text && open.name == "svg" && !flattened)
        open.spokenAs = text;
    // One nested too deep ends before its children, which follow it.
    if (flattened)
        writeClosingTag(std::exchange(open, {open.element}));
    return counts;
}

void Epub3ElementWriter::leave() {
    writeClosingTag(open_.back());
    if (open_.back().spokenAs)
        writeSpokenWords(page_, open_.back().spokenAs, "", markWords_);
    open_.pop_back();
}

void Epub3ElementWriter::closeOpenElements() {
    for (const OpenElement& open : open_ | std::views::reverse)
        writeClosingTag(open);
}

void Epub3ElementWriter::reopenElements() {
    for (const OpenElement& open : std::exchange(open_, {})) {
        // Those nested too deep ended where they started.
        if (open_.size() < deepestPageNesting)
            enter(*open.element, nullptr);
        else
            open_.push_back({open.element});
    }
}

void Epub3ElementWriter::resumeAfter(std::span<const HTMLDom::Step> steps) {
    for (const HTMLDom::Step& step : steps) {
        if (step.entering)
            open_.push_back({step.element});
        else
            open_.pop_back();
    }
    reopenElements();
}

bool Epub3ElementWriter::writeSyncedElement(OpenElement& open, const Text& text, const TextFragment* from,
                                            const TextFragment* to) {
    const Element& element = *open.element;
    const std::string& ownClass = element.attributes["class"];
    if (writeMediaElement(element, &text))
        return false;
    if (ownClass == "mathAlt") {
        page_ << "<" << open.name;
        writeTextId(page_, ids_, text);
        page_ << R"( class="mathAlt"section = ")" << Escaped{text.srcFile} << "\" >";
        applyFragments("span", text, page_, false);
        return false;
    }
    if (open.name == "a") {
        writeLink(element, text);
        open.name = {};
        open.isLink = true;
        return true;
    }
    if (!hasFragments(text)) {
        writeBareTag(open);
        return false;
    }
    page_ << "<" << open.name;
    writeTextId(page_, ids_, text);
    page_.attribute("class", ownClass.empty() ? "text" : ownClass).attribute("section", text.srcFile) << " ";
    writeAttributes(page_, open.name, element.attributes, " ", {"id", "class"}, ids_.referringIn(source_.href));
    page_ << " >";
    return applyFragments("span", text, page_, markWords_, from, to);
}

void Epub3ElementWriter::writePlainElement(const OpenElement& open) {
    const Element& element = *open.element;
    if (writeMediaElement(element, nullptr))
        return;
    if (open.vocabulary == Vocabulary::Html) {
        writeBareTag(open);
        return;
    }
    page_ << "<" << open.name;
    if (open.name == "math") {
        page_.attribute("id", ids_(source_.href, element.attributes["id"]));
        page_ << R"(  class="mathCode"section = ")" << Escaped{source_.href} << "\"";
        writeAttributes(page_, open.name, element.attributes, "", {"id", "class", "section"},
                        ids_.referringIn(source_.href));
    } else if (open.vocabulary == Vocabulary::Svg) {
        if (open.name == "image")
            writeSvgPicture(page_, document_, location_, element);
        if (const std::string* id = element.attributes.getAttribute("id"))
            page_.attribute("id", ids_(source_.href, *id)) << " ";
        writeAttributes(page_, open.name, element.attributes, " ", {"id"}, ids_.referringIn(source_.href));
    } else {
        // A formula's attributes say which brackets, lines and styles it has. Its ids are those of the book's text.
        writeAttributes(page_, open.name, element.attributes, "", {"id"}, ids_.referringIn(source_.href));
    }
    page_ << ">" << Escaped{element.text};
}

/// Without its spans, a cell would stand in the wrong column, and without its numbers a list that starts at another
/// number than 1, or an item that takes one of its own, would be counted from 1; a lettered list, or one that counts
/// down, would be shown counting up in figures.
void Epub3ElementWriter::writeBareTag(const OpenElement& open) {
    page_ << "<" << open.name;
    for (const auto& [name, value] : open.element->attributes) {
        if (isOneOf(name, {"colspan", "rowspan"}) ||
            (open.name == "ol" && isOneOf(name, {"start", "type", "reversed"})) ||
            (open.name == "li" && name == "value"))
            page_.attribute(name, value);
    }
    page_ << ">";
}

bool Epub3ElementWriter::writeMediaElement(const Element& element, const Text* text) {
    const auto writeCaption = [&](std::string_view withoutText) {
        if (text)
            applyFragments("span", *text, page_, markWords_);
        else
            page_ << Escaped{withoutText};
    };
    if (element.name == "img") {
        writeImageTag(page_, document_, location_, element);
        writeSpokenWords(page_, text, element.attributes["alt"], markWords_);
        return true;
    }
    if (element.name != "object" || element.attributes["type"] != pdfMediaType)
        return false;

    const std::string path = resolveRelativePath(location_, element.attributes["data"]);
    (page_ << "<object").attribute("type", pdfMediaType);
    // Under the manifest's type, the file could be opened as a page with scripts.
    writeEmbedded(page_, document_, "data", path, pdfMediaType);
    page_ << ">" << Escaped{element.text} << R"(</object><p><a class="ust_ebrailleLink" href="#")";
    page_.attribute("link", document_.resourceManager.getGuid(path).value_or("")) << "/>";
    writeCaption("View image");
    page_ << "</a></p>";
    return true;
}

/// The anchor is empty and its words follow it, so a click on them reads them, and a screen reader reads them in their
/// line. The link's text holds all that the link holds, up to its end, from which the page script names the anchor and
/// adds the icon to click.
void Epub3ElementWriter::writeLink(const Element& link, const Text& text, std::string_view holder) {
    page_ << "<span";
    writeTextId(page_, ids_, text);
    page_.attribute("class", "text").attribute("section", text.srcFile) << holder;
    page_ << R"(><span class="paragraph"><span class="sentence">)";
    const std::string* href = link.attributes.getAttribute("href");
    if (href && !isScriptAddress(*href)) {
        page_ << "<!-- " << Escaped{*href} << " --><!-- " << Escaped{link.text} << " -->";
        writeLinkTarget(*href, text);
    } else {
        (page_ << "<a").attribute("id", ids_(text.srcFile, text.srcFragment())) << " />";
    }
    page_ << "</a></span></span>";
    applyFragments("a", text, page_, markWords_);
}

void Epub3ElementWriter::writeLinkTarget(const std::string& href, const Text& text) {
    const std::string* labelLength = text.attributes.getAttribute("qvn-innerLen");
    const std::string_view label =
        labelLength ? utf8_prefix(text.content, leadingNumber<std::size_t>(*labelLength)) : std::string_view(href);
    Link link = splitLink(href);
    link.file = link.file.empty() ? source_.href : hrefOf(resolveRelativePath(location_, link.file));

    page_ << "<a";
    page_.attribute("id", ids_(text.srcFile, text.srcFragment()));
    const ManifestItem* file = document_.manifest.findByHref(link.file);
    // One to a file of the book says which, as the book's own files are named; one off the book, as the book gave it.
    writeLinkAddress(page_, file ? link.file + (link.fragment.empty() ? "" : "#" + link.fragment) : href);
    if (const AnchorTarget target = findTarget(document_, link); target.item) {
        page_.attribute("class", "ust_internalLink").attribute("section", text.srcFile);
        page_.attribute("target_id", target.item->id()).attribute("target_section", target.section->id);
        page_.attribute("alt", label);
        // One that holds no words may hold a picture, which the page script knows, and names by its description.
        if (isBlank(label))
            writeWhereLinkLeads(page_, document_, *target.item);
        page_ << ">";
        return;
    }
    const char* kind = !file ? "ust_externalLink" : file->has_property("nav") ? "ust_navigationLink" : "ust_ignoreLink";
    page_.attribute("class", kind).attribute("section", text.srcFile).attribute("link", href);
    page_.attribute("alt", label) << " >";
}

void Epub3ElementWriter::writeClosingTag(const OpenElement& open) {
    if (!open.name.empty())
        writeEndTag(page_, open.name);
    if (open.isLink)
        page_ << "</span>";
}

} // namespace ust
