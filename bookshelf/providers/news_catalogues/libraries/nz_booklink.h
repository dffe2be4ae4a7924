/// NZ Booklink, a JSON service behind a personal token. It lists books, magazine issues and newspaper dates, all of
/// which reach the engine as books. Their locations only mark the kind; the download finds the files.
#pragma once

#include "core/book_provider.h"

namespace bs::ContentProvider::Implementations {

class NZBooklink : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Json, {"Title", "TitleNumber", "Id"}}; }
    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    void onLogin(const HttpResponse& response) override;
    /// The search's own list of titles vouches for the token.
    bool parseLoginReply(const QByteArray& body, QString&) override;
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;
    QNetworkReply* createBookActionRequest(const Content::Book& book, BookActionType type) override;
    void parseBookActionReply(const QByteArray& body, BookActionResult& result) override;

    /// The password is the token.
    HttpHeaders authorization() const { return {{"Authorization", bearerAuthorization(password)}}; }
    QNetworkReply* get(const QString& path) const;
    QNetworkReply* post(const QString& path, const QJsonObject& body, const char* contentType = jsonContentType) const;

    QString searchAll_;
};

} // namespace bs::ContentProvider::Implementations
