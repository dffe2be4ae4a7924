#pragma once

#include "document/document.h"

namespace ust {

/// Streams the book that a descriptor file stands for. Null on failure.
DocumentPtr loadVuvDocument(const std::string& path);

} // namespace ust
