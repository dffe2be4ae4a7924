#include "providers/news_catalogues/catalogues/kdd.h"

#include "core/html_page.h"
#include "core/network_manager.h"
#include "core/outage.h"
#include "providers/news_catalogues/shared/replies.h"

#include <QNetworkCookie>

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

bool isSignedInAddress(const QUrl& address) {
    return equalsIgnoringCase(address.query(QUrl::FullyDecoded), "page=uzivatel");
}

bool isSignedInPage(const HttpResponse& page) {
    return page.ok() && isSignedInAddress(page.url);
}

} // namespace

bool KDD::isRefusal(const HttpResponse& page) const {
    if (page.ok()) {
        const QVector<HtmlForm> forms = HtmlPage(page.body, page.url, page.header("Content-Type")).forms();
        return std::ranges::any_of(forms, [this](const HtmlForm& form) {
            return form.postsTo(QUrl(apiBaseUrl_)) && form.field("login[password]");
        });
    }
    const bool authentication = page.status == HttpStatus::Unauthorized || page.status == HttpStatus::Forbidden;
    return authentication && !isOutage(page, signInShape());
}

bool KDD::init(ContentProviderPtr provider) {
    apiBaseUrl_ = provider->categories.renderInfoValue("apiBaseUrl");
    apiDownloadUrl_ = provider->categories.renderInfoValue("apiDownloadUrl");
    return ContentMeta2::init(provider);
}

void KDD::onLogin(const HttpResponse& frontPage) {
    if (isSignedInPage(frontPage)) {
        // The site has not seen this user name, so the result does not vouch for it.
        loginStatus = LoggedIn;
        pendingLogin.complete({.status = LoginResult::Success, .contentProviderId = contentProviderId});
        return;
    }
    doLogin(frontPage, std::bind_front(&PendingFuture<LoginResult>::await, &pendingLogin), [this](bool signedIn) {
        const int failure = refusedBySite_ ? LoginResult::Failed : LoginResult::ConnectionTimeout;
        finishLogin(signedIn ? LoginResult::Success : failure);
    });
}

void KDD::doLogin(const HttpResponse& frontPage, const Await& await, const Outcome& outcome) {
    refusedBySite_ = !frontPage.ok() && isRefusal(frontPage);
    if (!frontPage.ok() || isSignedInPage(frontPage))
        return outcome(frontPage.ok());
    storeCookies(frontPage);
    const QByteArray form = formEncoded({{"login[username]", userName}, {"login[password]", password}});
    followRedirects(carryingCredentials(httpPost(QUrl(apiBaseUrl_), formContentType, form)), await, outcome);
}

void KDD::followRedirects(QNetworkReply* request, const Await& await, const Outcome& outcome, int redirects,
                          bool passwordTaken) {
    await(request, [=, this](const HttpResponse& response) {
        storeCookies(response);
        refusedBySite_ = false;
        if (response.status != HttpStatus::Found) {
            refusedBySite_ = !passwordTaken && !isSignedInPage(response) && isRefusal(response);
            return outcome(isSignedInPage(response));
        }
        const QString location = redirectTarget(response);
        const QUrl target(isHttpUrl(QUrl(location)) ? location : apiBaseUrl_ + location);
        if (redirects >= maxRedirectsInARow || !isOnSite(QUrl(apiBaseUrl_), target))
            return outcome(false);
        // A form that sends the reader on to their own page has taken the password, whatever that page says then.
        const bool taken = passwordTaken || (response.carriedCredentials && isSignedInAddress(target));
        followRedirects(httpGetShowingRedirects(target), await, outcome, redirects + 1, taken);
    });
}

void KDD::storeCookies(const HttpResponse& response) const {
    NetworkManager::networkAccessManager()->cookieJar()->setCookiesFromUrl(
        QNetworkCookie::parseCookies(response.header("Set-Cookie")), QUrl(apiBaseUrl_));
}

void KDD::checkSession(const Await& await, const Outcome& outcome) {
    followRedirects(httpGetShowingRedirects(QUrl(apiBaseUrl_)), await, [=, this](bool signedIn) {
        if (signedIn)
            outcome(true);
        else
            signInAgain(await, outcome);
    });
}

void KDD::signInAgain(const Await& await, const Outcome& outcome) {
    await(httpGet(QUrl(apiBaseUrl_)), [=, this](const HttpResponse& frontPage) {
        doLogin(frontPage, await, [=, this](bool signedIn) {
            // The reader may have signed out meanwhile.
            loginStatus = signedIn && !userName.isEmpty() ? LoggedIn : LoggedOut;
            outcome(signedIn);
        });
    });
}

void KDD::forgetCredentials() {
    ContentMeta2::forgetCredentials();
    NetworkManager::clearCookies(apiBaseUrl_);
}

bool KDD::parseSearchReply(const SearchQuery& query, const QByteArray& body, SearchResult& result) {
    if (!ContentMeta2::parseSearchReply(query, body, result))
        return false;
    for (Content::Book& book : result.items) {
        for (Content::Location& location : book.locations)
            location.mimetype = (location.mimetype == "text/plain" ? "application/kdd" : location.mimetype) + "+zip";
    }
    return true;
}

FileDownload* KDD::getFileDownload(const Content::Book& book, const Content::Location&) {
    auto* download = new KDDDownload(*this, addressWithId(apiDownloadUrl_, book.localId).toString(QUrl::FullyEncoded));
    download->reserveOutput(workFolder, book.title, {}, book.id);
    return download;
}

KDDDownload::KDDDownload(KDD& provider, QString address) : provider_(&provider), address_(std::move(address)) {
    // The steps of the check call the provider, so they must not outlive it.
    connect(&provider, &QObject::destroyed, this, [this] {
        if (url.isEmpty())
            fail();
    });
}

void KDDDownload::prepare() {
    provider_->checkSession(awaiter(), [this](bool signedIn) {
        if (signedIn)
            transferFrom(address_);
        else
            fail();
    });
}

} // namespace bs::ContentProvider::Implementations
