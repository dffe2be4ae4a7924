#include "providers/families.h"

#include "providers/bookshare_nls_rnib/family.h"

namespace bs::ContentProvider {

void addProviderFamilies(ImplementationRegistry& registry, bool fullNls) {
    Implementations::addBookshareNlsRnibProviders(registry, fullNls);
}

} // namespace bs::ContentProvider
