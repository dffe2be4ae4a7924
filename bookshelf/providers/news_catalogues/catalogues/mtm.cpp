#include "providers/news_catalogues/catalogues/mtm.h"

#include "core/deployment.h"
#include "core/network_manager.h"
#include "providers/news_catalogues/catalogues/mtm_pages.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

QString archiveBase() {
    return Deployment::value("mtm_archive_url");
}

QString loginPageUrl() {
    return archiveBase() + "/ndsWeb/admin.do";
}

QUrl mtmDownloadUrl(const QString& bookId) {
    return addressWithId(archiveBase() + "/ndsWeb/lanaBok.do?target=download&media=zip&method=direct&tpbCatUrl=" +
                             Deployment::value("mtm_catalogue_url") + "&bookId=",
                         bookId);
}

/// Null when the page has no login form, or one that leads away from the archive.
QNetworkReply* postLoginForm(const HttpResponse& page, const UserCredentials& credentials) {
    const mtm::LoginForm form = mtm::readLoginForm(page.body, page.header("Content-Type"));
    const QUrl target(archiveBase() + form.action);
    if (!page.ok() || !form.found || !isOnSite(QUrl(archiveBase()), target))
        return nullptr;
    const FormFields fields{{form.textInputId, credentials.username}, {form.passwordInputId, credentials.password}};
    return postFormWithRawCookie(target, formEncoded(fields), page.header("Set-Cookie"));
}

/// The cookie that `previous` set goes along only from the archive to the archive.
QNetworkReply* getAfter(const HttpResponse& previous, const QUrl& target) {
    const QUrl archive(archiveBase());
    if (isOnSite(archive, previous.url) && isOnSite(archive, target))
        return getWithRawCookie(target, previous.header("Set-Cookie"));
    return getFromWeb(target);
}

} // namespace

LoginResultFuturePtr MTM::login(const UserCredentials& credentials) {
    const auto future = pendingLogin_.begin();
    clearSignIn();
    credentials_ = credentials;
    pendingLogin_.await(getFromWeb(QUrl(loginPageUrl())), [this](const HttpResponse& page) { onLoginPage(page); });
    return future;
}

void MTM::onLoginPage(const HttpResponse& page) {
    pendingLogin_.await(carryingCredentials(postLoginForm(page, credentials_)),
                        [this](const HttpResponse& response) { onLoginFinished(response, false); });
}

void MTM::onLoginFinished(const HttpResponse& response, bool redirectFollowed) {
    const QString target = redirectTarget(response);
    if (target.isEmpty()) {
        const int status = mtm::readLoginResult(response.body, response.header("Content-Type"));
        loggedIn_ = status == LoginResult::Success;
        pendingLogin_.complete({.status = status, .contentProviderId = providerId});
    } else if (redirectFollowed) {
        // The archive answers after one redirect; a chain of them leads elsewhere.
        pendingLogin_.complete({.status = LoginResult::ConnectionTimeout, .contentProviderId = providerId});
    } else {
        pendingLogin_.await(getAfter(response, QUrl(target)),
                            [this](const HttpResponse& next) { onLoginFinished(next, true); });
    }
}

LoginStatus MTM::logout() {
    pendingLogin_.cancel();
    clearSignIn();
    return getLoginStatus();
}

void MTM::clearSignIn() {
    credentials_ = {};
    loggedIn_ = false;
    NetworkManager::clearCookies(loginPageUrl());
}

FileDownload* MTM::getFileDownload(const Content::Book& book, const Content::Location&) {
    auto* download = new MTMBookDownload(credentials_);
    download->setBook(book);
    download->reserveOutput(workFolder, book.author + " - " + book.title, "zip", book.id);
    return download;
}

void MTMBookDownload::prepare() {
    reportProgress(0, 0, 0);
    await(getFromWeb(mtmDownloadUrl(book.localId)), [this](const HttpResponse& page) {
        if (page.ok())
            await(postLoginForm(page, credentials_),
                  [this](const HttpResponse& sent) { followToDownloadPage(sent, 0); });
        else
            followToDownloadPage(page, 0);
    });
}

void MTMBookDownload::followToDownloadPage(const HttpResponse& redirect, int redirects) {
    if (!isFollowedRedirect(redirect.status) || redirects >= maxRedirectsInARow)
        return fail();
    await(getAfter(redirect, redirect.url.resolved(QUrl(redirectTarget(redirect)))),
          [this, redirects](const HttpResponse& page) { onDownloadPage(page, redirects + 1); });
}

void MTMBookDownload::onDownloadPage(const HttpResponse& page, int redirects) {
    if (!page.ok())
        return followToDownloadPage(page, redirects);
    const mtm::DownloadPage content = mtm::readDownloadPage(page.body, page.header("Content-Type"));
    if (!content.isPreparing)
        return transferFrom(content.link);
    after(retryDelayMs, [this, page] {
        await(getAfter(page, page.url), [this](const HttpResponse& next) { onDownloadPage(next, 0); });
    });
}

} // namespace bs::ContentProvider::Implementations
