#include "providers/dodp/agencies/ilab.h"

#include "core/answer_text.h"
#include "core/book_download.h"
#include "core/deployment.h"
#include "core/outage.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char rootUrlKey[] = "ilab_url";
constexpr int noContent = 204;

/// A cookie jar knows the public suffixes, so it does not take "co.uk" for somebody's domain.
bool isWithinDomain(const QUrl& root, const QUrl& target) {
    if (!QHostAddress(root.host()).isNull())
        return false;
    QNetworkCookieJar jar;
    for (const QString& domain : {root.host(), root.host().section('.', 1)}) {
        QNetworkCookie probe("probe", "1");
        probe.setDomain('.' + domain);
        probe.setPath("/");
        if (domain.contains('.'))
            jar.setCookiesFromUrl({probe}, root);
    }
    return !jar.cookiesForUrl(target).isEmpty();
}

class IlabDownload : public BookDownload {
public:
    IlabDownload(const QUrl& source, const Content::Book& content, QUrl root, QByteArray authorization)
        : BookDownload(source, {}, content), host_(source.host()), root_(std::move(root)),
          authorization_(std::move(authorization)) {}

protected:
    void onBeforeStart(QNetworkRequest& request) override {
        const bool trusted = request.url().host() == host_ && ILAB::mayReceiveCredentials(root_, request.url());
        request.setRawHeader("Authorization", trusted ? authorization_ : QByteArray());
    }

    void OnHttpError(int statusCode) override {
        if (statusCode == HttpStatus::Unauthorized)
            errorMessage = textOf(errorBody, reply ? reply->rawHeader("Content-Type") : QByteArray());
    }

private:
    const QString host_;
    const QUrl root_;
    const QByteArray authorization_;
};

} // namespace

bool ILAB::mayReceiveCredentials(const QUrl& root, const QUrl& target) {
    if (!isHttpUrl(target))
        return false;
    const bool isEncrypted = target.scheme() == "https";
    if (target.host() == root.host())
        return isEncrypted || root.scheme() == "http";
    return isEncrypted && isWithinDomain(root, target);
}

LoginResultFuturePtr ILAB::login(const UserCredentials& credentials) {
    const auto future = pendingLogin_.begin();
    credentials_ = credentials;
    serviceUrl_ = QUrl(Deployment::value(rootUrlKey));
    pendingLogin_.await(isHttpUrl(serviceUrl_) ? httpGet(serviceUrl_) : nullptr,
                        [this](const HttpResponse& response) { onGetURLs(response); });
    return future;
}

void ILAB::onGetURLs(const HttpResponse& response) {
    const auto discovery = QJsonDocument::fromJson(response.body);
    // A discovery that did not come, or did not come whole, said nothing of the reader; one that could not be sent
    // cannot come.
    const bool sent = !response.url.isEmpty();
    if (!sent || isOutage(response, signInShape()) || !response.ok() || !discovery.isObject()) {
        const int failure = sent ? LoginResult::ConnectionTimeout : LoginResult::Failed;
        pendingLogin_.complete({.status = failure, .contentProviderId = providerId});
        return;
    }
    const QJsonObject addresses = discovery.object();
    if (addresses.contains("auth"))
        authenticationUrl_ = QUrl(addresses["auth"].toString());
    if (addresses.contains("download"))
        downloadUrlTemplate_ = addresses["download"].toString();

    const HttpHeaders headers{{"Authorization", basicAuthorization(credentials_.username, credentials_.password)},
                              {"User-Agent", "Quorvin Bookshelf v 2"},
                              {"Accept", "*/*"}};
    const bool trusted = mayReceiveCredentials(serviceUrl_, authenticationUrl_);
    pendingLogin_.await(trusted ? carryingCredentials(httpGet(authenticationUrl_, headers)) : nullptr,
                        [this](const HttpResponse& answer) { onLogin(answer); });
}

void ILAB::onLogin(const HttpResponse& response) {
    // Only 204 and 401 are the service's word on the reader; any other answer stood in for it. A discovery that named
    // no address, or one that may not have the password, sent nothing, so it said nothing of the reader either.
    LoginResult result{.status = LoginResult::ConnectionTimeout, .contentProviderId = providerId};
    if (response.status == noContent) {
        result.status = LoginResult::Success;
        loggedIn_ = true;
    } else if (isOutage(response, signInShape())) {
        result.status = LoginResult::ConnectionTimeout;
    } else if (response.status == HttpStatus::Unauthorized) {
        result.status = LoginResult::WrongCredentials;
        result.message = sentenceOf(response);
    }
    pendingLogin_.complete(result);
}

LoginStatus ILAB::logout() {
    credentials_ = {};
    loggedIn_ = false;
    pendingLogin_.cancel();
    return LoggedOut;
}

FileDownload* ILAB::getFileDownload(const Content::Book& book, const Content::Location&) {
    const QUrl source(
        QString(downloadUrlTemplate_).replace("{bokid}", percentEncoded(book.localId), Qt::CaseInsensitive));
    auto* download =
        new IlabDownload(source, book, serviceUrl_, basicAuthorization(credentials_.username, credentials_.password));
    download->reserveOutput(workFolder, book.title + " - " + book.author, "zip", book.localId);
    return download;
}

} // namespace bs::ContentProvider::Implementations
