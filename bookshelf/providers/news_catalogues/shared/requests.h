/// What several of these services ask of a request. For the bookshelf thread.
#pragma once

#include "core/http.h"

namespace bs::news {

/// Under this user name the password is an access token.
inline constexpr char tokenUserName[] = "**SET_TOKEN**";
/// Some services expect this Content-Type, without "application/", whatever the body.
inline constexpr char bareFormContentType[] = "x-www-form-urlencoded";
inline constexpr int httpForbidden = 403;
inline constexpr int maxRedirectsInARow = 10;

/// Hands a reply to a handler for as long as a sign-in or a download runs, so that both can share their steps.
using Await = std::function<void(QNetworkReply*, ReplyHandler)>;

/// For an address that a service named. Null unless it is HTTP or HTTPS.
QNetworkReply* getFromWeb(const QUrl& url);

/// Whether a password or a session of `site` may go to `target`: the same host, and no step down from HTTPS.
bool isOnSite(const QUrl& site, const QUrl& target);

/// The "Location" header as the server wrote it.
QString redirectTarget(const HttpResponse& response);

/// These send a "Set-Cookie" text back whole, attributes included, followed by the address's other stored cookies.
QNetworkReply* getWithRawCookie(const QUrl& url, const QByteArray& setCookie);
QNetworkReply* postFormWithRawCookie(const QUrl& url, const QByteArray& form, const QByteArray& setCookie);

/// For a service that counts pages from 0.
int zeroBasedPage(int pageNum);

} // namespace bs::news
