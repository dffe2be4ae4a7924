#include "providers/news_catalogues/family.h"

#include "providers/news_catalogues/catalogues/avh.h"
#include "providers/news_catalogues/catalogues/calibre.h"
#include "providers/news_catalogues/catalogues/kdd.h"
#include "providers/news_catalogues/catalogues/lpo.h"
#include "providers/news_catalogues/catalogues/mtm.h"
#include "providers/news_catalogues/catalogues/quorvin_id.h"
#include "providers/news_catalogues/catalogues/quorvin_test_catalogue.h"
#include "providers/news_catalogues/content_meta.h"
#include "providers/news_catalogues/libraries/abc.h"
#include "providers/news_catalogues/libraries/cami.h"
#include "providers/news_catalogues/libraries/getem.h"
#include "providers/news_catalogues/libraries/nalp.h"
#include "providers/news_catalogues/libraries/nnels.h"
#include "providers/news_catalogues/libraries/nz_booklink.h"
#include "providers/news_catalogues/newspapers/nass.h"
#include "providers/news_catalogues/newspapers/nfb.h"
#include "providers/news_catalogues/newspapers/uici.h"

namespace bs::ContentProvider::Implementations {

void addNewsCatalogueProviders(ImplementationRegistry& registry) {
    registry.add<ContentMeta>("contentmeta/book/epubbooks");
    registry.add<Gutenberg>("contentmeta/book/gutenberg");
    registry.add<MTM>("contentmeta/book/tpb");
    registry.add<QuorvinTest>("internal/quorvintest");
    registry.add<ContentMeta2>("contentmeta2/base");
    registry.add<ContentMeta2_QuorvinId>("contentmeta2/quorvinid");
    registry.add<LPO>("contentmeta2/lpo");
    registry.add<AVH>("contentmeta2/avh");
    registry.add<KDD>("contentmeta2/kdd");
    registry.add<calibre>("contentmeta2/calibre");

    registry.add<Getem>("external/getem2");
    registry.add<NALP>("external/nalp2");
    registry.add<ABCWipo>("external/abc");
    registry.add<CAMI>("external/cami");
    registry.add<NNELS>("external/nnels");
    registry.add<NZBooklink>("external/qvnhttp3");

    registry.add<NASS>("external/nass");
    registry.add<NFB>("external/nfb");
    registry.add<UICI>("external/uici");
}

} // namespace bs::ContentProvider::Implementations
