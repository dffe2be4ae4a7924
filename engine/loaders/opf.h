/// The package file that lists the parts of a DAISY 3 or EPUB book.
#pragma once

#include "document/document.h"

namespace ust::opf {

/// Fills the document's manifest, with a GUID for each item, and its metadata. Returns the spine's items in reading
/// order, or nothing, with the load error set, when the file cannot be read.
std::optional<std::vector<const ManifestItem*>> parse(Document& document, const std::string& packagePath);

} // namespace ust::opf
