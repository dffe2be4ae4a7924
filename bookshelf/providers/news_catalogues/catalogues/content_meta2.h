/// The second content-meta catalogue, a JSON web service with a category tree and a paged search. It is open to all;
/// services that lend its books add their sign-in and downloads in a subclass.
#pragma once

#include "core/book_provider.h"

namespace bs::ContentProvider::Implementations {

class ContentMeta2 : public BookProvider {
public:
    ContentMeta2() { requiresLogin = false; }

    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

protected:
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;

    /// The path segment after the base address.
    QString providerIdentifier;
};

} // namespace bs::ContentProvider::Implementations
