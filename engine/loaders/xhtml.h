/// Reads XHTML and HTML content documents, once as the flat list of texts that is read aloud and once as the tree of
/// elements that pages are written from. With the same options both see the same ids, by which they are matched.
#pragma once

#include "document/document.h"
#include "foundation/xml_events.h"
#include "loaders/element_tree.h"

namespace ust::xhtml {

struct Options {
    /// Otherwise the tolerant HTML parser is used.
    bool parseAsXml = false;
    bool generateIds = false;
    /// These two concern `parse` only.
    bool requireId = false;
    /// The headings, and the print pages that a DTBook marks with `pagenum`.
    bool collectLandmarks = false;
    /// For pages written from the texts alone: each drawing gets a text, which holds the words that it draws, and
    /// the texts keep what `TextOnPage` tells.
    bool keepDrawings = false;
};

/// What a page that is written from the texts alone shows of a text beyond its words, where `keepDrawings` asks.
struct TextOnPage : SourceItem::GenericData {
    /// A drawing's elements, the first of them under the text's id; none for any other text.
    HTMLDom drawing;
    /// Whether the text stands within a heading's element, after the heading's own text, as a picture, a drawing or
    /// an emphasis in a heading does.
    bool inHeading = false;
};

/// How deep the elements of a content document nest as they are shown. Those nested deeper are shown one after
/// another, and make texts only for what they show.
inline constexpr std::size_t deepestNesting = 128;

/// What the ids that `generateIds` gives start with.
std::string generatedIdPrefix(const ManifestItem& item);

/// Makes a text for each element that can carry some, as children of `seq`, and registers them under the item's href.
/// The title in the file's head goes to `title` where one is given. False, with the load error set, when the stream
/// cannot be read.
bool parse(Document& document, Seq& seq, const ManifestItem& item, const StreamPtr& stream, const Options& options,
           std::string* title = nullptr);

/// The events that `parse` works from, for parseBodyDOM. Fails in the same way. Safe from any thread.
bool readEvents(XML::Handlers handlers, const ManifestItem& item, const StreamPtr& stream, const Options& options);

} // namespace ust::xhtml
