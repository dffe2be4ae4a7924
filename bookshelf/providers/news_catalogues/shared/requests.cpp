#include "providers/news_catalogues/shared/requests.h"

#include "core/network_manager.h"

#include <QNetworkCookie>

namespace bs::news {

namespace {

QNetworkRequest requestWithRawCookie(const QUrl& url, const QByteArray& setCookie) {
    QNetworkRequest request = withRedirectsShown(makeRequest(url));
    if (setCookie.isEmpty())
        return request;

    // Several "Set-Cookie" headers arrive as the lines of one.
    QByteArrayList cookies = setCookie.split('\n');
    const QList<QNetworkCookie> given = QNetworkCookie::parseCookies(setCookie);
    for (const QNetworkCookie& stored : NetworkManager::networkAccessManager()->cookieJar()->cookiesForUrl(url)) {
        if (std::ranges::find(given, stored.name(), &QNetworkCookie::name) == given.end())
            cookies.append(stored.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    // Otherwise the cookie store would overwrite the header.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Cookie", cookies.join("; "));
    return request;
}

} // namespace

QNetworkReply* getFromWeb(const QUrl& url) {
    return isHttpUrl(url) ? httpGetShowingRedirects(url) : nullptr;
}

bool isOnSite(const QUrl& site, const QUrl& target) {
    return isHttpUrl(target) && target.host() == site.host() &&
           (target.scheme() == "https" || site.scheme() != "https");
}

QString redirectTarget(const HttpResponse& response) {
    return QString::fromUtf8(response.header("Location"));
}

QNetworkReply* getWithRawCookie(const QUrl& url, const QByteArray& setCookie) {
    return NetworkManager::networkAccessManager()->get(requestWithRawCookie(url, setCookie));
}

QNetworkReply* postFormWithRawCookie(const QUrl& url, const QByteArray& form, const QByteArray& setCookie) {
    QNetworkRequest request = requestWithRawCookie(url, setCookie);
    request.setRawHeader("Content-Type", formContentType);
    return NetworkManager::networkAccessManager()->post(request, form);
}

int zeroBasedPage(int pageNum) {
    return pageNum > 0 ? pageNum - 1 : pageNum;
}

} // namespace bs::news
