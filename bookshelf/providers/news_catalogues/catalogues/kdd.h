/// A textbook service beside the second content-meta catalogue. Its web site shows by the address of a page whether it
/// knows the reader, and every download first makes sure that it does.
#pragma once

#include "providers/news_catalogues/catalogues/content_meta2.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class KDD : public ContentMeta2 {
public:
    SignInShape signInShape() const override { return {AnswerFormat::Html, {R"(name="login[password]")"}}; }
    using Outcome = std::function<void(bool signedIn)>;

    KDD() { requiresLogin = true; }

    bool init(ContentProviderPtr provider) override;
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

    /// Signs in again when the site has forgotten the reader. Every caller's requests are its own.
    void checkSession(const news::Await& await, const Outcome& outcome);

private:
    QNetworkReply* createLoginRequest() override { return httpGet(QUrl(apiBaseUrl_)); }
    void onLogin(const HttpResponse& frontPage) override;
    void forgetCredentials() override;
    bool parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) override;

    void signInAgain(const news::Await& await, const Outcome& outcome);
    void doLogin(const HttpResponse& frontPage, const news::Await& await, const Outcome& outcome);
    /// `passwordTaken`: an earlier answer of the chain took the password, so no later page turns the reader down.
    void followRedirects(QNetworkReply* request, const news::Await& await, const Outcome& outcome, int redirects = 0,
                         bool passwordTaken = false);
    void storeCookies(const HttpResponse& response) const;
    /// The site's own form again, or the status of HTTP authentication. Any other page, such as a network's login page,
    /// another shop's form or a page that is not there, stood in for the site.
    bool isRefusal(const HttpResponse& page) const;

    QString apiBaseUrl_;
    QString apiDownloadUrl_;
    /// Whether the latest page of a sign-in came from the site and turned the reader down.
    bool refusedBySite_ = false;
};

class KDDDownload : public news::PreparedDownload {
public:
    KDDDownload(KDD& provider, QString address);

private:
    void prepare() override;

    QPointer<KDD> provider_;
    QString address_;
};

} // namespace bs::ContentProvider::Implementations
