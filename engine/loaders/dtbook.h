/// DTBook, the text format of DAISY 3.
#pragma once

#include "document/document.h"

namespace ust {

/// Fills the texts that the synchronisation files made from the elements that they point at. With `textOnly` it also
/// makes texts for what nothing points at. False when there is no DTBook, or too many of them cannot be read.
bool loadDTBooks(Document& document, bool textOnly);

/// Builds a document's sections from one DTBook alone: one for each division, with the elements as nested texts.
bool loadDTBook(Document& document, const ManifestItem& item, const StreamPtr& stream);

} // namespace ust
