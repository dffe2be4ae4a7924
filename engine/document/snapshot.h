/// Writes a document's sections and trees to bytes, and reads them back. What the passes compute is left out, fragments
/// included, and times keep only their whole seconds.
#pragma once

#include "document/document.h"
#include "foundation/serializer.h"

namespace ust {

bool writeDocument(serializer::Writer& writer, const Document& document);

/// Null for another version. Reading stops at the first damaged section, which is left without a tree.
DocumentPtr readDocument(serializer::Reader& reader);

} // namespace ust
