/// Reads the formulas of a DOCX paragraph (Office Math) as text of the sentence around them, in the linear format of
/// Unicode's mathematics, which no reader can take for another formula: a fraction "(a+b)/(c+d)", scripts "x^2" and
/// "x_i", an operator with its limits "∑_(i=1)^n x_i", a function "lim_(n→∞) e^(x+1)", an accent as its combining
/// character. A display formula is a line of its own. One lives for a load, on the loading thread; the main-document
/// parser hands it every element and every character inside a formula.
#pragma once

#include "foundation/attribute_list.h"
#include "office/docx_paragraph.h"

namespace ust {

class DocxMath {
public:
    /// Whether the element belongs to a formula, which then takes it. Inside one, an element that is neither of the
    /// formula nor of its runs, such as a bookmark, a revision mark or a choice between alternatives, is passed over:
    /// its children belong to the formula as if it were not there.
    bool takes(std::string_view name) const { return !open_.empty() || name.starts_with("m:"); }
    bool inFormula() const { return !open_.empty(); }

    void start(std::string_view name, const XML::AttributeList& attributes, DocxParagraph& paragraph);
    /// The letters of the formula's runs.
    void characters(std::string_view text);
    /// Adds a formula to the paragraph once it has been read whole.
    void end(std::string_view name, DocxParagraph& paragraph);

    /// Formulas nest no deeper than this. An element at this depth is read as the letters inside it, in their order,
    /// so that no formula is too deep to be rendered, though a file may nest one to any depth.
    static constexpr std::size_t deepestNesting = 64;

    /// An element of a formula, with its properties among its children.
    struct Node {
        std::string name;
        /// Its "m:val" attribute, where it has one.
        std::optional<std::string> value;
        std::string text;
        std::vector<Node> children;
        /// Nested to the deepest: its text holds the letters inside it, and it has no children.
        bool flattened = false;
    };

private:
    struct Open {
        /// The element's own, or for one that is passed over or is inside a flattened one, the nearest around it.
        Node* node;
        bool isOwn;
        /// Whether the letters inside go to the node's text.
        bool takesLetters;
    };

    Node formula_;
    /// The open elements of the formula that is being read; empty outside one.
    std::vector<Open> open_;
    /// How many of them have a node of their own.
    std::size_t ownNodes_ = 0;
    int displays_ = 0;
};

} // namespace ust
