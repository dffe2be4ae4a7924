#include "loaders/document_loader.h"

#include "loaders/epub.h"
#include "office/docx_loader.h"

#include <algorithm>

namespace ust {

const DocumentLoader* DocumentLoader::forExtension(std::string_view extension) {
    static constexpr DocumentLoader loaders[] = {
        {".epub", [](const StreamPtr& stream) { return loadEpubDocument(stream, EpubExtent::MetadataOnly); }},
        {".docx", loadDocxMetadata},
    };
    const auto* found = std::ranges::find(loaders, extension, &DocumentLoader::extension);
    return found == std::end(loaders) ? nullptr : found;
}

} // namespace ust
