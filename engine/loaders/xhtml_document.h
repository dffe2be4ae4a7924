/// A single HTML, XHTML or DTBook file as a book, with its headings. Each gives null on failure.
#pragma once

#include "document/document.h"

namespace ust {

/// Its images come from the file's folder.
DocumentPtr loadXhtmlDocument(const std::string& path);

DocumentPtr loadXhtmlStreamDocument(const StreamPtr& stream, const std::string& name);

} // namespace ust
