#include "providers/families.h"

#include "providers/bookshare_nls_rnib/family.h"
#include "providers/cloud_opds/family.h"
#include "providers/dodp/family.h"
#include "providers/news_catalogues/family.h"

namespace bs::ContentProvider {

void addProviderFamilies(ImplementationRegistry& registry, bool fullNls) {
    Implementations::addBookshareNlsRnibProviders(registry, fullNls);
    Implementations::addCloudOpdsProviders(registry);
    Implementations::addDaisyOnlineProviders(registry);
    Implementations::addNewsCatalogueProviders(registry);
}

} // namespace bs::ContentProvider
