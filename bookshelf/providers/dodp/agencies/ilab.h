/// An agency whose books are listed in the content-meta catalogue and fetched as zip files from its own web service. At
/// each sign-in the service's root says where to sign in and where the books are. Without a root address it is off.
#pragma once

#include "providers/news_catalogues/content_meta.h"

namespace bs::ContentProvider::Implementations {

class ILAB : public ContentMeta {
public:
    SignInShape signInShape() const override { return {AnswerFormat::JsonObject, {"auth", "download"}}; }
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return loggedIn_ ? LoggedIn : LoggedOut; }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

    /// The root may be plain HTTP, so what it announces is not trusted: a password goes only to the root's own host, or
    /// over HTTPS within its domain.
    static bool mayReceiveCredentials(const QUrl& root, const QUrl& target);

private:
    void onGetURLs(const HttpResponse& response);
    void onLogin(const HttpResponse& response);

    UserCredentials credentials_;
    PendingFuture<LoginResult> pendingLogin_;
    bool loggedIn_ = false;
    QUrl serviceUrl_;
    QUrl authenticationUrl_;
    QString downloadUrlTemplate_;
};

} // namespace bs::ContentProvider::Implementations
