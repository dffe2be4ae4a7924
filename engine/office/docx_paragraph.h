/// Collects one paragraph of a DOCX document while it is parsed. White space is trimmed and collapsed on the way in, so
/// that the pieces and the text's fragments count the same bytes.
#pragma once

#include "office/docx_render_hints.h"

namespace ust {

class DocxParagraph {
public:
    void addText(std::string_view text, DocxFormats formats);
    /// These two also keep the words around them apart.
    void addTab(DocxFormats formats);
    void addBreak();
    /// For paragraphs in a text box, which are read as part of this one.
    void breakUnlessAtLineStart();

    /// The picture's description and file go to the drawing that was begun last.
    void beginDrawing();
    void describeDrawing(std::string_view description);
    void markDrawingDecorative();
    void setDrawingFile(const ManifestItem* file);

    /// Puts the number of a list item or a heading before all the rest.
    void addLabel(std::string_view label);

    /// Returns the link's place among those of the paragraph.
    std::size_t beginLink(std::string address);
    /// The words and the pictures' descriptions met between the two name the link.
    void endLink();

    /// Line breaks alone count for nothing.
    bool isEmpty() const { return isEmpty_; }
    /// Gives the text its content, and returns its hints.
    DocxRenderHints moveInto(Text& text);

    std::string styleId;
    std::string numId;
    /// Empty where the paragraph does not say.
    std::string listLevel;
    bool markHidden = false;

private:
    void add(DocxInline::Kind kind, std::string_view text, DocxFormats formats = {});
    void extendLast(std::string_view text);
    void nameLink(std::string_view words);

    std::string content_;
    /// The bytes of the content that the list item's number takes.
    std::uint32_t numberLength_ = 0;
    DocxRenderHints hints_;
    bool isEmpty_ = true;
    /// The places among the links of those that are open, the innermost last.
    std::vector<std::size_t> openLinks_;
};

} // namespace ust
