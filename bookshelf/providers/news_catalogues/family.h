/// The registry rows of the news services, agencies and catalogues.
#pragma once

#include "core/implementation_registry.h"

namespace bs::ContentProvider::Implementations {

void addNewsCatalogueProviders(ImplementationRegistry& registry);

} // namespace bs::ContentProvider::Implementations
