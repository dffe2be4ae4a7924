/// The registry rows of the cloud drives, class services, OPDS catalogues, L2L and the e-kiosk.
#pragma once

#include "core/implementation_registry.h"

namespace bs::ContentProvider::Implementations {

void addCloudOpdsProviders(ImplementationRegistry& registry);

} // namespace bs::ContentProvider::Implementations
