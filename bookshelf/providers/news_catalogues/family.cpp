#include "providers/news_catalogues/family.h"

#include "providers/news_catalogues/content_meta.h"

namespace bs::ContentProvider::Implementations {

void addNewsCatalogueProviders(ImplementationRegistry& registry) {
    registry.add<ContentMeta>("contentmeta/book/epubbooks");
    registry.add<Gutenberg>("contentmeta/book/gutenberg");
}

} // namespace bs::ContentProvider::Implementations
