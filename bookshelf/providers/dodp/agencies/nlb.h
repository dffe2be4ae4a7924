/// A library that lends newspapers beside books. Its newspapers need no issuing, and its resource lists take longer to
/// be ready.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class NLB : public DODP {
public:
    SearchResultFuturePtr search(const SearchQuery& query) override;

protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
    Content::Book onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) override;
    FileDownload* createFileDownload(const Content::Book& book) override;
};

} // namespace bs::ContentProvider::Implementations
