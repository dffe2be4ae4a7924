/// The provider for the content-meta catalogue, a web service that lists, searches and describes books in JSON. It has
/// no sign-in; agencies that lend the catalogue's books add theirs in a subclass.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"

namespace bs::ContentProvider::Implementations {

/// Any reply but a 200 with JSON completes its future with no books, or with an empty book.
class ContentMeta : public ContentProviderImplementation, public BookProviderImplementation {
public:
    bool init(ContentProviderPtr provider) override;
    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

protected:
    /// False when the body is not the service's list.
    virtual bool parseBookList(const QByteArray& json, SearchResult& result);
    virtual void parseBook(const QByteArray& json, Content::Book& book);

    /// Ends in "/".
    QString baseUrl;
    QString providerId;

private:
    QUrl urlOf(const QString& verb, const QStringList& arguments) const;

    PendingFuture<SearchResult> pendingSearch_;
    PendingFuture<Content::Book> pendingBookInfo_;
};

/// Its downloads name their maker's contact page in the User-Agent.
class Gutenberg : public ContentMeta {
public:
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;
};

} // namespace bs::ContentProvider::Implementations
