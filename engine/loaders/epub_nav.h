#pragma once

#include "loaders/package_links.h"

namespace ust {

/// Reads the headings and pages of an EPUB 3 navigation document into the document. False when it cannot be read.
bool loadNav_XHTML(Document& document, const ManifestItem& item, const PackageLinks& links);

} // namespace ust
