/// DAISY 3: a package file, a navigation control file, synchronisation files and DTBook texts. Each loader gives null
/// on failure.
#pragma once

#include "document/document.h"

namespace ust {

/// From the path of the package file.
DocumentPtr loadDaisy3Document(const std::string& path);
DocumentPtr loadDaisy3ZipDocument(const std::string& path);

} // namespace ust
