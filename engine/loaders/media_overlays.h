#pragma once

#include "loaders/package_links.h"

namespace ust {

/// Reads the narration of one EPUB content document, wrapping each narrated text in a group with its clips. Returns
/// whether any clip was attached.
bool loadMediaOverlays(Document& document, const ManifestItem& content, const ManifestItem& overlay,
                       const PackageLinks& links);

} // namespace ust
