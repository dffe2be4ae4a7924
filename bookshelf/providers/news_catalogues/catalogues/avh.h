/// A lending service beside the second content-meta catalogue, whose books are fetched from the pages of its web site.
#pragma once

#include "providers/news_catalogues/catalogues/content_meta2.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class AVH : public ContentMeta2 {
public:
    /// Its form is known by its id; other sites name a field "user_login".
    SignInShape signInShape() const override { return {AnswerFormat::Html, {R"(value="user_login")"}, true}; }
    AVH() { requiresLogin = true; }

    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    QNetworkReply* createLoginRequest() override;
    /// The site redirects after a good login, and shows its form again after a bad one.
    bool isSuccessStatus(int status) const override { return status == HttpStatus::Found; }
    bool parseLoginReply(const QByteArray&, QString&) override { return true; }
    /// Its own form again, which posts to its sign-in address and is known by its id.
    bool isLoginRefusal(const HttpResponse& response) const override;
    void forgetCredentials() override;

    QString baseUrl_;
    QString loginUrl_;
};

/// Follows the link on the book's page, through the login form when the site no longer knows the reader.
class AVHDownload : public news::PreparedDownload {
public:
    AVHDownload(UserCredentials credentials, QString baseUrl, QString bookPageUrl)
        : credentials_(std::move(credentials)), baseUrl_(std::move(baseUrl)), bookPageUrl_(std::move(bookPageUrl)) {}

private:
    using Step = void (AVHDownload::*)(const QString& link);

    void prepare() override;
    /// Fetches a page and hands the first link that matches `pattern` to `next`; fails when there is none.
    void findOnPage(const QString& address, const char* pattern, Step next);
    void onBookInfoPage(const QString& link);
    void onLoginPage(const QString& formAction);
    void onLoginRedirect(const HttpResponse& response);
    void onDownloadPage(const QString& link) { transferFrom(baseUrl_ + link); }

    UserCredentials credentials_;
    QString baseUrl_;
    QString bookPageUrl_;
};

} // namespace bs::ContentProvider::Implementations
