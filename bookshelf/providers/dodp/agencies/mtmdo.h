/// A library whose catalogue is a menu of questions, and which keeps a personal bookshelf in place of returns: a
/// download puts a book on it and a deletion takes it off.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class MTMDO : public DODP {
public:
    bool init(ContentProviderPtr provider) override;
    CategoryFuturePtr getCategories(const QString& identifier) override;

protected:
    bool browseResultHook(const SearchContext& context, dodp::contentList& list) override;
    FileDownload* createFileDownload(const Content::Book& book) override;

private:
    void removeFromBookshelf(const QString& contentId);

    PendingFuture<Category> pendingCategories_;
    /// The provider list's own top menu, which answers the first request for it.
    Category keptCategory_;
};

} // namespace bs::ContentProvider::Implementations
