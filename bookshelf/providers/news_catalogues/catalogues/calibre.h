/// A lending server beside the second content-meta catalogue. It signs the reader in, keeps the loans and lists each
/// book's files; the catalogue describes the books.
#pragma once

#include "providers/news_catalogues/catalogues/content_meta2.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class calibre : public ContentMeta2 {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Text}; }
    calibre() { requiresLogin = true; }

    bool init(ContentProviderPtr provider) override;
    bool bookDeleted(const QString& bookLocalID) override;
    BookActionResultFuturePtr doBookAction(const Content::Book& book, BookActionType type) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    void onLogin(const HttpResponse& response) override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    void forgetCredentials() override;

    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    void onSearchResult(const HttpResponse& response) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;
    QNetworkReply* createBookActionRequest(const Content::Book& book, BookActionType type) override;
    /// Null for a book id that would lead elsewhere.
    QNetworkReply* requestLoanChange(const QString& path, const QString& bookLocalId, const QString& change) const;

    QString apiUrl_;
    int loanDays_ = 30;
    QString token_;
};

/// Fetches the file list at the book's first location, and then the files. The token goes only to the server's own
/// origin.
class calibreDownload : public news::FolderDownload {
public:
    calibreDownload(QString bearerToken, QUrl server, const Content::Book& content, int loanDays,
                    const QString& parentFolder);

private:
    void prepare() override;
    void onPrepareDownload(const HttpResponse& response);
    /// Empty for an address elsewhere.
    QString tokenFor(const QUrl& address) const;

    QString token_;
    QUrl server_;
};

} // namespace bs::ContentProvider::Implementations
