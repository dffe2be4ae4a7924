/// Where the entries of a zip archive lie in it, read from its central directory. The library trusts the directory,
/// so an archive whose entries share their bytes would inflate them once for every name.
#pragma once

#include "foundation/ustream.h"

namespace ust {

/// The first two entries, in directory order, whose bytes overlap; nothing when none do, or the directory cannot be
/// read here (the library then judges the archive alone).
std::optional<std::pair<std::string, std::string>> findOverlappingEntries(ustream& archive);

} // namespace ust
