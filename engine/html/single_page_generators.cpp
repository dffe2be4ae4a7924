#include "html/single_page_generators.h"

#include "foundation/utf8.h"
#include "office/pdf.h"

namespace ust {
namespace {

void writeLandmark(Markup& body, std::string_view element, std::string_view className, const Text& text,
                   const Landmark& landmark) {
    body << "<" << element;
    body.attribute("class", className).attribute("id", text.srcFragment()).attribute("section", text.srcFile);
    body << ">" << Escaped{landmark.label} << "</" << element << ">";
}

void writeHeading(Markup& body, const Text& text, const Heading& heading, bool isFirst) {
    constexpr int deepestShownLevel = 4;
    if (!isFirst)
        body << "</div>";
    if (heading.level >= 1) {
        const std::string level = std::to_string(std::min(heading.level, deepestShownLevel));
        writeLandmark(body, "h" + level, isFirst && level == "1" ? "title" : "heading_level_" + level, text, heading);
    }
    body << "\n<div class=\"page_div\">";
}

} // namespace

PagePtr SinglePageGenerator::getManifestItem(const SyncItem& item) const {
    return item.as<Event>() || item.as<TextFragment>() ? pages().front() : nullptr;
}

void SinglePageGenerator::generateHtml() {
    addPage(family_ + "_document", family_ + "/document.html", pageMediaType);
}

AudioBookHTMLGenerator::AudioBookHTMLGenerator()
    : SinglePageGenerator("audioBookHTMLGenerator",
                          R"(<div class="container" ><center><img class="thumbnail" /></center>)"
                          R"(<center><b><p class="heading">Heading (n of x)</p></b></center></div>)") {}

std::string PDFHTMLGenerator::elementIdOf(const Text& text) const {
    const PDF* pdf = PDF::of(&document());
    return pdf ? pdf->locateParagraph(text.id()) : text.srcFragment();
}

void PDFHTMLGenerator::highlightFragment(ExternalSink& sink, const TextFragment& fragment) const {
    const PDF* pdf = PDF::of(&document());
    const Text& text = fragment.owner();
    const std::size_t offset = utf8_bytePositionToCharacterPosition(text.content, fragment.offset);
    if (const auto word = pdf ? pdf->getBoxIdAt(text.id(), offset) : std::nullopt)
        sink.highlightIdFragment(word->boxId + '#' + word->viewOffset +
                                 (word->continuation.empty() ? "" : '#' + word->continuation));
}

PagePtr SimpleHTMLAudioBookGenerator::getManifestItem(const SyncItem& item) const {
    return item.as<Text>() ? pages().front() : nullptr;
}

void SimpleHTMLAudioBookGenerator::writePage(std::size_t, Markup& body) const {
    bool isFirstHeading = true;
    document().traverseAllSyncs<Text>([&](const Text& text) {
        const Heading* heading = document().headingOf(text);
        const Page* page = document().pageOf(text);
        if (heading && textOf(*heading) == &text) {
            writeHeading(body, text, *heading, isFirstHeading);
            isFirstHeading = false;
        } else if (page && textOf(*page) == &text) {
            writeLandmark(body, "span", "page_span", text, *page);
            body << "\n";
        }
    });
    body << "</div>";
}

} // namespace ust
