/// NNELS, a library with a REST interface in JSON and an access token. A book's file is known from its details.
#pragma once

#include "core/book_provider.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class NNELS : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"access_token"}}; }
    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    void forgetCredentials() override;
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;

    QString searchAllFilter_;
    QString accessToken_;
};

/// Asks for a signed address, and fetches the file from there.
class NNELSFileDownload : public news::FolderDownload {
public:
    NNELSFileDownload(QString baseUrl, QString accessToken, const Content::Book& content, const QString& parentFolder)
        : FolderDownload(content, parentFolder), baseUrl_(std::move(baseUrl)), accessToken_(std::move(accessToken)) {}

private:
    void prepare() override;
    void onPrepareDownload(const HttpResponse& response);

    QString baseUrl_;
    QString accessToken_;
};

} // namespace bs::ContentProvider::Implementations
