#pragma once

#include "loaders/package_links.h"

namespace ust {

/// The navigation control file of a DAISY 3 or EPUB 2 book, by its media type or its id; null when there is none.
const ManifestItem* findNcx(const Document& document);

/// Reads that file's headings, pages and metadata into the document. On failure the load error is set.
bool loadNCX(Document& document, const PackageLinks& links);

} // namespace ust
