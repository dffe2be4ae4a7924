/// The test catalogue: one XML list behind Basic authentication, read at sign-in and served from memory.
#pragma once

#include "core/pending_future.h"
#include "core/provider_implementation.h"

namespace bs::ContentProvider::Implementations {

class QuorvinTest : public ContentProviderImplementation, public BookProviderImplementation {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Xml, {"category", "book"}}; }
    bool init(ContentProviderPtr provider) override;
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return catalogue_.isEmpty() ? LoggedOut : LoggedIn; }
    CategoryFuturePtr getCategories(const QString& categoryId) override;

    /// Always browses one category; the search text is not used.
    SearchResultFuturePtr search(const SearchQuery& query) override;
    Content::BookFuturePtr getBookInfo(const Content::Book& book) override { return qts::resolvedFuture(book); }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    struct CatalogueCategory {
        QString name;
        QVector<Content::Book> books;
    };

    void readCatalogue(const HttpResponse& response);

    QVector<CatalogueCategory> catalogue_;
    QString baseUrl_;
    QString listFile_;
    QString providerId_;
    Category rootCategory_;
    PendingFuture<LoginResult> pendingLogin_;
    HttpHeaders authorization_;
};

} // namespace bs::ContentProvider::Implementations
