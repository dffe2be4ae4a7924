/// Reads the formulas of a DOCX paragraph (Office Math) as plain text of the sentence around them: the letters of
/// their runs in document order, the characters that their structures draw (brackets, fraction bars, roots, large
/// operators), and a space where two parts stand apart on the page (cells of a matrix, lines of an array, a function's
/// name and its argument). A display formula is a line of its own. One lives for a load, on the loading thread; the
/// main-document parser hands it every element inside a paragraph, and reads the runs' own text itself.
#pragma once

#include "foundation/attribute_list.h"
#include "office/docx_paragraph.h"

namespace ust {

class DocxMath {
public:
    /// Adds to the paragraph what the element draws before its content. Any other element is left alone.
    void start(std::string_view name, const XML::AttributeList& attributes, DocxParagraph& paragraph);
    /// Adds what the element draws after its content.
    void end(std::string_view name, DocxParagraph& paragraph);

private:
    enum class Kind : std::uint8_t {
        Other,
        Display,
        Delimiters,
        Fraction,
        Operator,
        Root,
        Matrix,
        MatrixRow,
        Lines,
        Function,
        Limit,
    };
    struct Structure {
        Kind kind = Kind::Other;
        /// The character before its first part (an opening bracket, an operator), and the one between its parts.
        std::string opening;
        std::string separator;
        std::string closing;
        int parts = 0;
    };

    void setProperty(std::string_view name, const XML::AttributeList& attributes);
    static std::string_view before(std::string_view name, Structure& parent);

    std::vector<Structure> open_;
};

} // namespace ust
