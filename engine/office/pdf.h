/// What shows a PDF book as its pages: their pictures, the boxes that lie on their text, and the way between a place in
/// the document and a place on a page. Each PDF document owns its own. Any thread may call it.
///
/// A page index counts the pages that could be read, as the document's page list does. Offsets count the characters of
/// a paragraph's text.
#pragma once

#include "document/document.h"
#include "office/pdf_page.h"
#include "office/pdf_renderer.h"

namespace ust {

/// How finely pages are drawn.
struct PdfSettings {
    /// How much of the reader's zoom is answered by more pixels, from 0 to 1.
    float zoomWeight = 0;
    /// A page is at most this many times the binary logarithm of the view's width wide. 0 stands for 100.
    int widthFactor = 0;
};

class PDF {
public:
    /// A box, and the stretch of it that a word takes.
    struct WordPlace {
        std::string boxId;
        /// The left and the right end, joined by "#".
        std::string viewOffset;
        /// For a word cut at the end of its line, the box where it goes on, "#" and the stretch of it that the rest
        /// takes; otherwise empty.
        std::string continuation;
    };

    struct TextPlace {
        std::string sectionId;
        std::string textId;
        std::size_t offset;
    };

    static constexpr int unknownViewWidth = -1;

    /// Null for a document of another format, or for none.
    static PDF* of(Document* document);
    static std::string sectionId(std::size_t pageIndex) { return "page_" + std::to_string(pageIndex); }

    PDF(platform::PdfFile file, std::vector<PdfPage> pages, PdfSettings settings);

    /// A PNG data URI of the page, or of a region of it, for a view that is `viewWidth` pixels wide.
    std::optional<std::string> writePageImage(std::size_t pageIndex, int viewWidth, double zoom = 1,
                                              const std::optional<PdfRect>& region = {});
    /// The page's size, neighbours and boxes, as JSON in Base64.
    std::optional<std::string> getPageJson(std::size_t pageIndex) const;

    /// The paragraph of a text, and its first box. Both give back the text's id when there is none.
    std::string getParagraphId(const std::string& textId) const;
    std::string locateParagraph(const std::string& textId) const;
    /// The word at an offset, or the next one if a space is there.
    std::optional<WordPlace> getBoxIdAt(const std::string& textId, std::size_t offset) const;
    /// The word of a box that lies at `x`; for 0, its first word. Where that goes on with a word cut at the end of the
    /// box before, the start of that word.
    std::optional<TextPlace> resolveParagraphOffset(std::string_view paragraphId, std::string_view boxId,
                                                    double x) const;

private:
    /// A paragraph's parts, on the page that it begins on and on those that it runs on to.
    struct ParagraphPlace {
        std::vector<PdfParagraphPart> parts;

        const PdfParagraph& paragraph() const { return *parts.front().paragraph; }
    };

    /// In their order over its parts.
    std::vector<const PdfBox*> boxesOf(const ParagraphPlace& place) const;

    PdfRenderer::Request requestFor(const PdfPage& page, int viewWidth, double zoom) const;
    const ParagraphPlace* findParagraph(const std::string& textId) const;

    const std::vector<PdfPage> pages_;
    const PdfSettings settings_;
    /// By their numbers, and those by the ids of their texts.
    std::vector<ParagraphPlace> paragraphs_;
    std::unordered_map<std::string, std::size_t> paragraphByTextId_;
    PdfRenderer renderer_;
};

struct PdfDocument : Document {
    PdfDocument() : Document(Format::Pdf) {}

    /// Set by the loader once the texts exist.
    std::optional<PDF> pdf;
};

} // namespace ust
