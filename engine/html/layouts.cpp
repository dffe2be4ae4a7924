#include "html/layouts.h"

#include "foundation/number_text.h"
#include "foundation/text.h"
#include "html/daisy202_fulltext_html_generator.h"
#include "html/epub3_html_generator.h"
#include "html/single_page_generators.h"
#include "office/docx_html_generator.h"

namespace ust {
namespace {

using GeneratorPtr = std::shared_ptr<SimpleHTMLGenerator>;
using FileFormat = BookKind::FileFormat;

/// A page of the reading layouts ends after this many bytes. A long plain text has no headings to cut it at, and as
/// one page of 20 MB it keeps the web view busy for seconds before the first line shows and at each change of size.
constexpr std::uint32_t readingPageSize = 512 << 10;

bool isCopyrightHeading(const Text& text) {
    return text.element == "p" && contains(text.content, "Copyright") &&
           contains(text.attributes["class"], "Heading-1");
}

GeneratorPtr makeSimplified(int layout, BookKind book) {
    const bool asDocx =
        book.format == FileFormat::Docx && (layout == layout_SimplifiedLayout || layout == layout_Simplified_NoWords);
    GeneratorPtr generator = asDocx ? std::make_shared<DocxHTMLGenerator>() : std::make_shared<SimpleHTMLGenerator>();
    generator->markWords = layout == layout_SimplifiedLayout || layout == layout_REZOZ;
    generator->respectNewSourceDocument = layout != layout_HUMANWARE_BRAILLE;
    if (layout == layout_SimplifiedLayout || layout == layout_Simplified_NoWords)
        generator->documentMaxSize = readingPageSize;
    if (layout == layout_REZOZ || layout == layout_HUMANWARE_BRAILLE) {
        generator->documentMaxSize = 40 << 20;
        generator->requiredNumTextNodesInDocument = 2000;
    }
    if (layout == layout_REZOZ)
        generator->textFilters.emplace_back(isCopyrightHeading);
    return generator;
}

GeneratorPtr makeEpub(int layout, const LayoutOptions& options) {
    GeneratorPtr generator = std::make_shared<Epub3HTMLGenerator>();
    generator->markWords = layout == layout_Epub3;
    generator->breakDocumentAtPages = options[layoutOption_BreakDocumentAtPages] == "1";
    generator->respectNewSourceDocument = options[layoutOption_RespectNewSourceDocument] == "1";
    generator->documentMaxSize = leadingNumber<std::uint32_t>(options[layoutOption_DocumentMaxSize]);
    generator->requiredNumTextNodesInDocument =
        leadingNumber<std::uint32_t>(options[layoutOption_RequiredNumTextNodesInDocument]);
    return generator;
}

} // namespace

int automaticLayout(BookKind book, bool screenReaderRunning) {
    const bool hasOwnMarkup =
        book.format == FileFormat::Daisy2 || book.format == FileFormat::Epub2 || book.format == FileFormat::Epub3;
    if (book.isAudioOnly())
        return layout_AudioBook;
    if (book.hasTextAndAudio())
        return book.format == FileFormat::Daisy3 ? layout_SimplifiedLayout : layout_Daisy202Fulltext;
    if (book.isTextOnly() && hasOwnMarkup)
        return screenReaderRunning ? layout_Epub3_NoWords : layout_Epub3;
    return screenReaderRunning ? layout_Simplified_NoWords : layout_SimplifiedLayout;
}

GeneratorPtr makeGenerator(int layout, BookKind book, const LayoutOptions& options) {
    switch (layout) {
    case layout_SimplifiedLayout:
    case layout_Simplified_NoWords:
    case layout_REZOZ:
    case layout_HUMANWARE_BRAILLE:
        return makeSimplified(layout, book);
    case layout_Epub3:
    case layout_Epub3_NoWords:
        return makeEpub(layout, options);
    case layout_SimpleAudioBook:
        return std::make_shared<SimpleHTMLAudioBookGenerator>();
    case layout_Daisy202Fulltext: {
        GeneratorPtr generator = std::make_shared<Daisy202FulltextHTMLGenerator>();
        generator->documentMaxSize = leadingNumber<std::uint32_t>(options[layoutOption_DocumentMaxSize]);
        return generator;
    }
    case layout_AudioBook:
        return std::make_shared<AudioBookHTMLGenerator>();
    case layout_PDF:
        return std::make_shared<PDFHTMLGenerator>();
    default:
        return nullptr;
    }
}

} // namespace ust
