/// The text of a PDF page: boxes that lie on its lines, grouped into paragraphs. It is made at load and never changed.
#pragma once

#include "platform/pdf_file.h"

namespace ust {

using platform::PdfRect;

struct PdfBox {
    /// A stretch without spaces.
    struct Word {
        /// In characters from the start of the box's text.
        std::uint32_t offset;
        float left;
        float right;
    };

    std::string id() const { return "b" + std::to_string(number); }

    /// From 1, through the whole file.
    std::size_t number = 0;
    PdfRect rect;
    std::string text;
    /// Of the text, in characters.
    std::uint32_t length = 0;
    /// Never empty.
    std::vector<Word> words;
    /// Where the text begins in its paragraph's, in characters.
    std::uint32_t paragraphOffset = 0;
};

/// A run of a page's boxes, which may be empty.
struct PdfParagraph {
    std::string id() const { return "par_" + std::to_string(number); }

    /// From 0, through the whole file.
    std::size_t number = 0;
    std::size_t firstBox = 0;
    std::size_t endBox = 0;
    /// The id of the document's text that was made for it.
    std::string textId;
};

struct PdfPage {
    std::string id() const { return "p" + std::to_string(index); }
    /// A space before the text of each box.
    std::string textOf(const PdfParagraph& paragraph) const;

    /// In the file, where a page before it may have been unreadable.
    int index = 0;
    double width = 0;
    double height = 0;
    std::string label;
    std::vector<PdfBox> boxes;
    /// Never empty.
    std::vector<PdfParagraph> paragraphs;
};

/// Turns the pages of one file, given in order, into boxes and paragraphs.
class PdfPageBuilder {
public:
    PdfPage build(int index, platform::PdfPageText text);

private:
    void addRun(PdfPage& page, const std::vector<platform::PdfCharacter>& run);
    void buildParagraphs(PdfPage& page);

    std::size_t boxCount_ = 0;
    std::size_t paragraphCount_ = 0;
};

} // namespace ust
