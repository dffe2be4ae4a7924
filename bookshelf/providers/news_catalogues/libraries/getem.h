/// GETEM, a Turkish members' library of audio and text books. After the login every request goes through a script at
/// the provider's address, which forwards it to the service on behalf of the session.
#pragma once

#include "core/book_provider.h"

namespace bs::ContentProvider::Implementations {

class Getem : public BookProvider {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml, {"sessid", "session_name"}}; }
    bool init(ContentProviderPtr provider) override;
    /// Takes a second request for a text-only book, whose file is found in its folder.
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    void onLogin(const HttpResponse& response) override;
    bool parseLoginReply(const QByteArray& body, QString& message) override;
    void forgetCredentials() override;

    AnswerFormat listAnswerFormat() const override { return AnswerFormat::Xml; }
    QNetworkReply* createCategoriesRequest(const QString& categoryId) override;
    QNetworkReply* createSearchRequest(const SearchQuery& query) override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;

    void onBookInfo(Content::Book book, const HttpResponse& response);
    void addTextLocation(Content::Book book);
    QNetworkReply* forward(const QString& servicePath) const;

    /// "name=id".
    QString session_;
    QString loginFailMessage_;
};

} // namespace bs::ContentProvider::Implementations
