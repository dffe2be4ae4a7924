/// The registry rows of the Bookshare, NLS and RNIB services.
#pragma once

#include "core/implementation_registry.h"

namespace bs::ContentProvider::Implementations {

void addBookshareNlsRnibProviders(ImplementationRegistry& registry, bool fullNls);

} // namespace bs::ContentProvider::Implementations
