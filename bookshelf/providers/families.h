/// The provider families. Each lists its own implementation ids, in its own folder.
#pragma once

#include "core/implementation_registry.h"

namespace bs::ContentProvider {

/// `fullNls` chooses the class of "external/nlsbard".
void addProviderFamilies(ImplementationRegistry& registry, bool fullNls);

} // namespace bs::ContentProvider
