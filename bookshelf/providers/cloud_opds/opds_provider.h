/// A library catalogue that answers in OPDS 2 feeds: browsing, searching, borrowing and downloading.
#pragma once

#include "providers/cloud_opds/token_provider.h"

namespace bs::ContentProvider::Implementations {

class opdsProvider : public TokenProvider {
public:
    SignInShape signInShape() const override {
        return {AnswerFormat::JsonObject, {"metadata", "links", "navigation", "publications", "groups", "facets"}};
    }
    bool init(ContentProviderPtr provider) override;
    /// A user name and a password are tried on the catalogue itself, which then tells whether it is there.
    LoginResultFuturePtr login(const UserCredentials& credentials) override { return BookProvider::login(credentials); }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

protected:
    QNetworkReply* createLoginRequest() override;
    void onLogin(const HttpResponse& response) override;
    /// The catalogue's own feed, asked for with the token.
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;
    QNetworkReply* createBookInfoRequest(const Content::Book& book) override;
    void parseBookInfoReply(Content::Book& book, const QByteArray& body) override;
    QNetworkReply* createBookActionRequest(const Content::Book& book, BookActionType type) override;
    void parseBookActionReply(const QByteArray& body, BookActionResult& result) override;

private:
    /// Signs in on the catalogue's feed; 401 and 403 turn the token down, and any other answer is an outage.
    void onCatalogueAnswer(const HttpResponse& response);

    // The catalogue's names for its query parameters.
    QString pageSizeString_;
    QString pageIndexString_;
    QString searchQueryString_;
    /// The catalogue numbers its pages from 0.
    bool pageReturnZeroIndex_ = false;
};

} // namespace bs::ContentProvider::Implementations
