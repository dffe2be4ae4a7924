/// The registry rows of the DAISY Online libraries.
#pragma once

#include "core/implementation_registry.h"

namespace bs::ContentProvider::Implementations {

void addDaisyOnlineProviders(ImplementationRegistry& registry);

} // namespace bs::ContentProvider::Implementations
