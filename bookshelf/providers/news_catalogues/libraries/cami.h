/// CAMI, a library whose one list, the reader's books, serves as sign-in and as search result.
#pragma once

#include "core/book_provider.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class CAMI : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml, {"error_code"}}; }
    // The service has neither categories nor book actions.
    CategoryFuturePtr getCategories(const QString&) override { return qts::canceledFuture<Category>(); }
    BookActionResultFuturePtr doBookAction(const Content::Book&, BookActionType) override { return {}; }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    struct BookResponse {
        QVector<Content::Book> books;
        QString errorCode;
        QString errorMessage;
    };

    QNetworkReply* createLoginRequest() override { return carryingCredentials(httpGet(QUrl(booksUrl("get_books")))); }
    void onLogin(const HttpResponse& response) override;
    AnswerFormat listAnswerFormat() const override { return AnswerFormat::Xml; }
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;

    QString booksUrl(const QString& action) const;
    BookResponse parseBookResponse(const QByteArray& body, const QByteArray& contentType) const;
    void finishBook(Content::Book& book) const;
};

/// Fetches an archive, unpacks it on another thread and hands on the EPUB inside.
class CAMIDownload : public news::FolderDownload {
public:
    CAMIDownload(QString address, const Content::Book& content, const QString& parentFolder)
        : FolderDownload(content, parentFolder), address_(std::move(address)) {}

private:
    void prepare() override;
    void onAllFilesFinished() override;

    QString address_;
};

} // namespace bs::ContentProvider::Implementations
