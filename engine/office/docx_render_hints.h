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
};

/// It leads nowhere when it has neither a target nor an address.
struct DocxLink {
    const Text* target = nullptr;
    std::string address;
    /// The first of its text.
    std::string label;
};

struct DocxRenderHints : SourceItem::GenericData {
    /// The HTML element.
    std::string tag;
    bool isHeading = false;
    std::optional<DocxListFacts> list;
    std::vector<DocxInline> inlines;
    /// One for each inline of that kind, in order.
    std::vector<DocxPicture> pictures;
    std::vector<DocxLink> links;
};

} // namespace ust
