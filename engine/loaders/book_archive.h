#pragma once

#include "foundation/resource_loaders.h"

namespace ust {

/// The archive at a path; null, with the reason logged and the load error set, when it cannot be opened.
std::shared_ptr<EpubResourceLoader> openBookArchive(const std::string& path);

/// The first entry with this extension, whatever its case; empty when there is none.
std::string firstEntryWithExtension(const ZipArchive& archive, std::string_view extension);

bool isNccFile(std::string_view path);

} // namespace ust
