/// NALP, a library with a REST interface in XML. A title is first asked for in a format, and can be downloaded from the
/// reader's bookshelf once the library has prepared it.
#pragma once

#include "core/book_provider.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

/// Filters and category ids are a letter for the kind of list, followed by its path.
class NALP : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml, {"result"}}; }
    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override { return carryingCredentials(postAsReader("getUserInfo")); }
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    AnswerFormat listAnswerFormat() const override { return AnswerFormat::Xml; }
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    std::optional<Category> parseCategoriesReply(const QByteArray& body, const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;
    QNetworkReply* createBookActionRequest(const Content::Book& book, BookActionType type) override;
    void parseBookActionReply(const QByteArray& body, BookActionResult& result) override;

    HttpHeaders credentials() const;
    QNetworkReply* postAsReader(const QString& path, const HttpHeaders& parameters = {}) const;
    QNetworkReply* getList(const QString& path, int page, int pageSize) const;

    Category categoriesTemplate_;
    Category gradesTemplate_;
};

class NALPBookDownload : public news::AuthorisedDownload {
public:
    using AuthorisedDownload::AuthorisedDownload;

private:
    void OnHttpError(int statusCode) override;
};

} // namespace bs::ContentProvider::Implementations
