/// A talking-book agency whose books are listed in the content-meta catalogue and lent from its own web archive, a site
/// of HTML pages that is driven like a browser.
#pragma once

#include "providers/news_catalogues/content_meta.h"
#include "providers/news_catalogues/shared/downloads.h"

namespace bs::ContentProvider::Implementations {

class MTM : public ContentMeta {
public:
    LoginResultFuturePtr login(const UserCredentials& credentials) override;
    LoginStatus logout() override;
    LoginStatus getLoginStatus() override { return loggedIn_ ? LoggedIn : LoggedOut; }
    FileDownload* getFileDownload(const Content::Book& book, const Content::Location& location) override;

private:
    void onLoginPage(const HttpResponse& page);
    void onLoginFinished(const HttpResponse& response, bool redirectFollowed);
    void clearSignIn();

    PendingFuture<LoginResult> pendingLogin_;
    UserCredentials credentials_;
    bool loggedIn_ = false;
};

/// Signs in when the archive asks for it, and waits for as long as the archive prepares the book.
class MTMBookDownload : public news::PreparedDownload {
public:
    explicit MTMBookDownload(UserCredentials credentials) : credentials_(std::move(credentials)) {}

    int retryDelayMs = 5000;

private:
    void prepare() override;
    void followToDownloadPage(const HttpResponse& redirect, int redirects);
    void onDownloadPage(const HttpResponse& page, int redirects);

    UserCredentials credentials_;
};

} // namespace bs::ContentProvider::Implementations
