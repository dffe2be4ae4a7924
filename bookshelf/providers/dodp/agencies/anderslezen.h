/// A library that would rather stream than hand out files, and whose resource lists may name one file that is not
/// there.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class ANDERSLEZEN : public DODP {
protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
    Content::Book onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) override;
    FileDownload* createFileDownload(const Content::Book& book) override;
};

} // namespace bs::ContentProvider::Implementations
