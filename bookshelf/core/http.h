/// Sends requests through the shared access manager and hands each reply to the code that asked for it. For the
/// bookshelf thread.
#pragma once

#include "core/future.h"
#include "web/redirect_rule.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <functional>

namespace bs {

namespace HttpStatus {
enum : int {
    None = 0,
    Ok = 200,
    Created = 201,
    Accepted = 202,
    FirstRedirect = 300,
    MovedPermanently = 301,
    Found = 302,
    SeeOther = 303,
    TemporaryRedirect = 307,
    PermanentRedirect = 308,
    FirstClientError = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    ProxyAuthenticationRequired = 407,
    RequestTimeout = 408,
    TooManyRequests = 429,
    FirstServerError = 500,
};
}

/// Why an answer was stopped before its end, by the bounds that every answer has (`BoundedReply`).
enum class AnswerStop {
    None,
    /// Its stated length, or what it brought once unpacked, passed its bound.
    TooLarge,
    /// It dripped, far below any real line, or passed its deadline.
    TooSlow,
};

/// What a request may say of how its answer is bounded, as attributes of the request.
namespace RequestAttribute {
enum : int {
    /// The most bytes, unpacked, that the answer may bring (qint64); `largestAnswerBytes` by default.
    AnswerLimit = QNetworkRequest::User + 1,
    /// A file written to disk as it arrives (bool): asked for unpacked, without a deadline on the whole.
    FileTransfer,
    /// Whether the redirects of a GET are followed (bool); they are unless this says otherwise.
    FollowsRedirects,
};
}

/// The most that an answer read into memory may bring once unpacked: a feed, a list, a record, a sign-in. A DAISY
/// Online list of 100,000 books takes less than a tenth of it, and reading one this long takes at most about 200 MB.
inline constexpr qint64 largestAnswerBytes = 16 * 1024 * 1024;
/// Redirects followed for one request, by a reply or a download.
inline constexpr int maxRedirectHops = web::mostRedirects;

/// What the reader is told of an answer stopped by its bounds.
inline constexpr char answerTooLarge[] =
    "The library sent more than a catalogue holds, so it was not read. Please try again later, or tell the library.";
inline constexpr char libraryStoppedAnswering[] =
    "The library stopped answering. Please check the connection and try again.";

/// The reader's words for `stop`; empty for `AnswerStop::None`.
QString readerTextOf(AnswerStop stop);

/// A finished reply.
struct HttpResponse {
    /// `HttpStatus::None` when no whole answer came: a body that was cut off is not a 200.
    int status = HttpStatus::None;
    QByteArray body;
    QUrl url;
    QList<QNetworkReply::RawHeaderPair> headers;
    /// No answer came, for want of a connection: refused, unreachable, timed out or broken off. A status of 400 or more
    /// that came before the connection broke is an answer.
    bool networkFailed = false;
    /// The request carried the reader's password or token (`carryingCredentials`).
    bool carriedCredentials = false;
    /// The answer was stopped by its bounds; its body is empty then.
    AnswerStop stopped = AnswerStop::None;
    /// A redirect led where the request's credentials may not go (`mayCarryCredentials`), so that what answered is not
    /// the service that was asked, and heard nothing of the reader.
    bool leftOrigin = false;

    bool ok() const { return status == HttpStatus::Ok; }
    /// The name is compared ignoring case.
    QByteArray header(const QByteArray& name) const;
    /// Empty when the body is not a JSON object.
    QJsonObject json() const;
};

using ReplyHandler = std::function<void(const HttpResponse&)>;
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using FormFields = QList<QPair<QString, QString>>;

/// The property of a reply that holds its `AnswerStop` as an int.
inline constexpr char answerStopProperty[] = "lqAnswerStop";
/// The property of a reply that is true once a redirect led where its credentials may not go.
inline constexpr char leftOriginProperty[] = "lqLeftOrigin";

inline constexpr char formContentType[] = "application/x-www-form-urlencoded";
inline constexpr char jsonContentType[] = "application/json";

/// A request with the default User-Agent. Redirects are not followed.
QNetworkRequest makeRequest(const QUrl& url, const HttpHeaders& headers = {});
/// Its redirects are followed by the rule of `redirectTarget` and `mayCarryCredentials`.
QNetworkReply* httpGet(const QUrl& url, const HttpHeaders& headers = {});
/// A GET whose redirects the caller reads itself, such as a sign-in that must see its 302 or a service that names a
/// file by one.
QNetworkRequest withRedirectsShown(QNetworkRequest request);
QNetworkReply* httpGetShowingRedirects(const QUrl& url, const HttpHeaders& headers = {});
QNetworkReply* httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                        const HttpHeaders& headers = {});

/// Marks `reply` as the answer to a request that carries the reader's password or token, in whatever form (a field, a
/// header, a query value or a digest of it), and returns it. On the way to a sign-in only the answer to such a request
/// can turn the reader down. Null stays null.
QNetworkReply* carryingCredentials(QNetworkReply* reply);

/// Calls `handler` once, never before returning, and frees the reply. A null reply is answered with no status. When
/// `owner` is destroyed first, the request is stopped and the handler is not called.
void whenReplied(QNetworkReply* reply, QObject* owner, ReplyHandler handler);

/// The same for a reply that serves `future`: once the future has ended (replaced, timed out) the request is stopped
/// and the handler is not called. A future that loses its owner is cancelled. The reply sets the future's
/// `outage`; a null reply leaves it as the previous step of the request left it.
void whenReplied(QNetworkReply* reply, QObject* owner, const QSharedPointer<qts::FutureBase>& future,
                 ReplyHandler handler);

/// The status as the server sent it; `HttpStatus::None` without one.
int httpStatusOf(const QNetworkReply& reply);

/// A status whose Location is followed, with a GET: each of those that send the request on, which content delivery
/// networks use alike. 300 names no single address and 305 asks for a proxy, so neither is followed.
bool isFollowedRedirect(int status);

bool isHttpUrl(const QUrl& url);
/// Why `reply` was stopped by its bounds.
AnswerStop answerStopOf(const QNetworkReply& reply);

/// Whether scheme, host and port are the same, so that a credential for one may go to the other.
bool isSameOrigin(const QUrl& one, const QUrl& other);
/// What a server may be told of a sign-in for `first` on the way to a file: that origin, or the same host over https
/// in place of http, each on its standard port.
bool mayReceiveCredentials(const QUrl& first, const QUrl& target);

/// One step of a chain of redirects from `first`, by the rule of every request: where a redirect of `status` from
/// `from` leads, given its Location; empty when it is not followed (not a redirect that sends the request on, no
/// Location, not on the web, or past `maxRedirectHops` with `hop`, counted from 1).
QUrl redirectTarget(const QUrl& from, int status, const QByteArray& location, int hop);
/// Whether a credential for `first` may go to `target` on a chain that has `downgraded` (stepped from https to
/// http) or not; after such a step it goes nowhere.
bool mayCarryCredentials(const QUrl& first, const QUrl& target, bool downgraded);
/// Whether a step from `from` to `to` leaves https for http.
bool isDowngrade(const QUrl& from, const QUrl& to);

/// An address that an answer gave, resolved against the address of that answer as RFC 3986 says. Empty when it leads
/// anywhere but to the web (http or https), since nothing else is followed, and for an empty link, which names nothing.
QUrl linkedAddress(const QUrl& answerAddress, const QString& link);

/// For a text that goes into a path segment or a query value: all but letters, digits and "-._~" is escaped.
QString percentEncoded(const QString& text);
/// `address` followed by an id that the service gave and then by `rest`, for the services that name their items by
/// appending the id to an address. The id keeps its "/", since it may be a path below the address or an address of its
/// own; what may stand neither in a path nor in a query value is escaped. Empty when a segment of the id, between
/// slashes or backslashes, is "..", or when the address that results is not HTTP or leaves the origin of `address`.
QUrl addressWithId(const QString& address, const QString& id, const QString& rest = {});
/// "name=value&name=value", with names and values percent-encoded.
QByteArray formEncoded(const FormFields& fields);

QByteArray basicAuthorization(const QString& user, const QString& password);
QByteArray bearerAuthorization(const QString& token);

} // namespace bs
