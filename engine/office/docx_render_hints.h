/// What the pages of a DOCX document need beyond its texts. The loader hangs these on the tree: a text stands for a
/// paragraph, and a sequence for a table, a row or a cell. They are only read afterwards.
#pragma once

#include "document/manifest.h"
#include "document/sync_item.h"
#include "office/docx_numbering.h"

#include <bitset>

namespace ust {

/// The character formats of a run, in the order in which they are opened.
enum DocxFormat : std::uint8_t {
    DocxBold,
    DocxItalic,
    DocxUnderline,
    DocxDoubleStrike,
    DocxStrike,
    DocxSubscript,
    DocxSuperscript,
    DocxSmallCaps,
    DocxCaps,
    DocxFormatCount
};
using DocxFormats = std::bitset<DocxFormatCount>;

/// A piece of a paragraph. The pieces share out the text's content between them, in order; some get none of it.
struct DocxInline {
    enum class Kind : std::uint8_t { Text, Tab, Break, Picture, Link };

    Kind kind;
    /// Where its share ends, in bytes.
    std::uint32_t end = 0;
    DocxFormats formats;
};

struct DocxPicture {
    /// Null when the drawing has no picture in the package.
    const ManifestItem* file = nullptr;
    std::string description;
    /// Marked as one that only adorns the page, which is not to be read even though it has no description.
    bool decorative = false;
};

/// It leads nowhere when it has neither a target nor an address.
struct DocxLink {
    const Text* target = nullptr;
    /// Where it has a target, "#" and the bookmark's name.
    std::string address;
    /// Its words and the descriptions of its pictures, in order; empty where it holds neither.
    std::string label;
    bool holdsPicture = false;

    /// Whether, within the document, it has nothing to be named by but where it leads: it holds neither words nor a
    /// picture, or only a bare picture and leads to a bookmark that the office suite made and named, as for a table
    /// of contents, whose name says nothing to a reader. A bare picture that leads to a bookmark its writer named is
    /// known by that name.
    bool isKnownByWhereItLeads() const {
        return target && label.empty() && (!holdsPicture || address.starts_with("#_"));
    }
};

struct DocxRenderHints : SourceItem::GenericData {
    /// The HTML element.
    std::string tag;
    /// How many of the grid's columns a cell spans, as the file gives it.
    std::string columnSpan;
    /// How many rows a cell spans, its own and those below that it merges with.
    std::uint32_t rowSpan = 1;
    /// A cell merged with the one above it: it is part of that cell, which holds its paragraphs, and is no cell of its
    /// own.
    bool continuesCellAbove = false;
    /// Whether a row repeats as the table's header, so that its cells are headers.
    bool isHeaderRow = false;
    bool isHeading = false;
    std::optional<DocxListFacts> list;
    std::vector<DocxInline> inlines;
    /// One for each inline of that kind, in order.
    std::vector<DocxPicture> pictures;
    std::vector<DocxLink> links;

    /// Most paragraphs are a text of `length` bytes without formats, a paragraph of the page, or a span in a table's
    /// cell (`inCell`), and a document may have millions of them: such a paragraph keeps no hints, and these stand
    /// for them.
    static DocxRenderHints plainParagraph(bool inCell, std::uint32_t length) {
        DocxRenderHints plain;
        plain.tag = inCell ? "span" : "p";
        plain.inlines.push_back({DocxInline::Kind::Text, length, {}});
        return plain;
    }
    bool isPlainParagraph(bool inCell, std::uint32_t length) const {
        return tag == (inCell ? "span" : "p") && !isHeading && !list && pictures.empty() && links.empty() &&
               inlines.size() == 1 && inlines[0].kind == DocxInline::Kind::Text && inlines[0].end == length &&
               inlines[0].formats.none();
    }
    /// Whether a text is in a table's cell, rather than in the body.
    static bool isInCell(const SyncItem& paragraph) { return paragraph.parent() && paragraph.parent()->parent(); }
};

} // namespace ust
