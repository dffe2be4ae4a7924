/// A library that offers only its content lists, labels each item "author$title", has its covers at an address made
/// from the content id, and lends without issuing.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class NOTA : public DODP {
public:
    bool init(ContentProviderPtr provider) override;

protected:
    void startSearch(const SearchContext& context) override;
    void onBrowseResult(const SearchContext& context, dodp::ContentList list) override;
    Content::Book onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) override;
    FileDownload* createFileDownload(const Content::Book& book) override;

private:
    QString coverUrlTemplate_;
};

} // namespace bs::ContentProvider::Implementations
