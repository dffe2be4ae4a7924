/// Loads DOCX documents. Every part and picture comes from the package, which stays open as long as the document
/// lives. Several threads may load at once. A failure gives null.
#pragma once

#include "document/document.h"

namespace ust {

DocumentPtr loadDocxDocument(const StreamPtr& package);

/// A DOCX file, or a ".zip" archive that holds one.
DocumentPtr loadDocxDocument(const std::string& path);

/// Only the manifest and the metadata, without the cost of the text.
DocumentPtr loadDocxMetadata(const StreamPtr& package);

} // namespace ust
