#pragma once

#include "document/document.h"

namespace ust {

/// A format whose metadata and cover can be read from a stream without making the book current.
struct DocumentLoader {
    std::string_view extension;
    /// Null when the stream is no such book.
    DocumentPtr (*load)(const StreamPtr& stream);

    /// Case counts. Null when no format has the extension.
    static const DocumentLoader* forExtension(std::string_view extension);
};

} // namespace ust
