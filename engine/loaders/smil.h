/// The synchronisation files of DAISY books. Each is the tree of one section, whose id names the file.
#pragma once

#include "document/document.h"

namespace ust {

enum class SmilDialect { Daisy202, Daisy3 };

/// False when the file cannot be read. One that is only malformed keeps what came before the fault.
bool loadSmil(Document& document, Section& section, SmilDialect dialect);

/// Mends the first of two faults that some DAISY 2.02 producers make: a group written as an empty element although its
/// content follows, and a group closed twice.
std::string repairSmil(std::string smil);

/// The Par::ClassFlag that a custom test names, or 0.
std::uint8_t parseCustomTest(std::string_view value);

} // namespace ust
