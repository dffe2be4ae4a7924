#include "core/http.h"

#include "core/network_manager.h"
#include "core/outage.h"
#include "web/redirect_rule.h"

#include <QJsonDocument>
#include <QPointer>

namespace bs {

namespace {

/// Qt numbers the failures of the connection and of the proxy below this, and those of the answer above it.
constexpr int firstAnswerError = QNetworkReply::ContentAccessDenied;

constexpr char carriesCredentialsProperty[] = "lqCarriesCredentials";

web::Origin originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return {scheme.toStdString(), url.host().toLower().toStdString(),
            url.port(web::standardPort(scheme.toStdString()))};
}

HttpResponse responseOf(QNetworkReply& reply) {
    const int status = httpStatusOf(reply);
    const bool cutOff = status < HttpStatus::FirstClientError && reply.error() != QNetworkReply::NoError;
    const bool connectionFailed = cutOff && reply.error() < firstAnswerError;
    const bool leftOrigin = reply.property(leftOriginProperty).toBool();
    return {cutOff ? HttpStatus::None : status,
            reply.isOpen() ? reply.readAll() : QByteArray(),
            reply.url(),
            reply.rawHeaderPairs(),
            connectionFailed,
            reply.property(carriesCredentialsProperty).toBool() && !leftOrigin,
            answerStopOf(reply),
            leftOrigin};
}

/// Stands between one reply and its handler, and goes as soon as either side is done.
class ReplyWatcher : public QObject {
public:
    ReplyWatcher(QNetworkReply* reply, QObject* owner, QSharedPointer<qts::FutureBase> future, ReplyHandler handler)
        : reply_(reply), future_(std::move(future)), handler_(std::move(handler)) {
        if (reply && !reply->isFinished())
            connect(reply, &QNetworkReply::finished, this, &ReplyWatcher::deliver);
        else
            QTimer::singleShot(0, this, &ReplyWatcher::deliver);
        if (future_)
            connect(future_.data(), &qts::FutureBase::finished, this, &ReplyWatcher::release);
        connect(owner, &QObject::destroyed, this, &ReplyWatcher::onOwnerLost);
    }

private:
    void deliver() {
        const bool wanted = !released_ && (!future_ || future_->isPending());
        const HttpResponse response = wanted && reply_ ? responseOf(*reply_) : HttpResponse();
        // A step that sent no request learnt nothing of the network, so the latest reply that did still speaks.
        if (wanted && future_ && reply_) {
            future_->outage = future_->isOutage ? future_->isOutage(response) : isOutage(response);
            future_->failure = readerTextOf(response.stopped);
            // A redirect within the service answers a form as well as a page does.
            future_->credentialsAnswered |= response.carriedCredentials && !isOutage(response);
            // A 403 speaks of the credentials only where it challenges them; otherwise it refuses the request itself,
            // such as a loan that may not go back yet.
            const bool challenged = !response.header("WWW-Authenticate").isEmpty();
            const bool refusal =
                response.status == HttpStatus::Unauthorized || (response.status == HttpStatus::Forbidden && challenged);
            future_->credentialsRefused = response.carriedCredentials && refusal && !future_->outage;
        }
        const ReplyHandler handler = std::move(handler_);
        release();
        if (wanted)
            handler(response);
    }

    void onOwnerLost() {
        if (!released_ && future_)
            future_->abandon(true);
        release();
    }

    void release() {
        if (std::exchange(released_, true))
            return;
        deleteLater();
        if (!reply_)
            return;
        reply_->disconnect(this);
        if (!reply_->isFinished())
            reply_->abort();
        reply_->deleteLater();
    }

    QPointer<QNetworkReply> reply_;
    QSharedPointer<qts::FutureBase> future_;
    ReplyHandler handler_;
    bool released_ = false;
};

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject HttpResponse::json() const {
    return QJsonDocument::fromJson(body).object();
}

QNetworkRequest makeRequest(const QUrl& url, const HttpHeaders& headers) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, NetworkManager::userAgent());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

QNetworkReply* httpGet(const QUrl& url, const HttpHeaders& headers) {
    return NetworkManager::networkAccessManager()->get(makeRequest(url, headers));
}

QNetworkRequest withRedirectsShown(QNetworkRequest request) {
    request.setAttribute(QNetworkRequest::Attribute(RequestAttribute::FollowsRedirects), false);
    return request;
}

QNetworkReply* httpGetShowingRedirects(const QUrl& url, const HttpHeaders& headers) {
    return NetworkManager::networkAccessManager()->get(withRedirectsShown(makeRequest(url, headers)));
}

QNetworkReply* httpPost(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                        const HttpHeaders& headers) {
    QNetworkRequest request = makeRequest(url, headers);
    request.setRawHeader("Content-Type", contentType);
    return NetworkManager::networkAccessManager()->post(request, body);
}

QNetworkReply* carryingCredentials(QNetworkReply* reply) {
    if (reply)
        reply->setProperty(carriesCredentialsProperty, true);
    return reply;
}

void whenReplied(QNetworkReply* reply, QObject* owner, ReplyHandler handler) {
    whenReplied(reply, owner, {}, std::move(handler));
}

void whenReplied(QNetworkReply* reply, QObject* owner, const QSharedPointer<qts::FutureBase>& future,
                 ReplyHandler handler) {
    auto* watcher = new ReplyWatcher(reply, owner, future, std::move(handler));
    watcher->setParent(NetworkManager::instance());
}

int httpStatusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isFollowedRedirect(int status) {
    return web::isFollowedRedirect(status);
}

QString readerTextOf(AnswerStop stop) {
    switch (stop) {
    case AnswerStop::TooLarge:
        return answerTooLarge;
    case AnswerStop::TooSlow:
        return libraryStoppedAnswering;
    case AnswerStop::None:
        break;
    }
    return {};
}

AnswerStop answerStopOf(const QNetworkReply& reply) {
    return static_cast<AnswerStop>(reply.property(answerStopProperty).toInt());
}

QUrl redirectTarget(const QUrl& from, int status, const QByteArray& location, int hop) {
    if (!isFollowedRedirect(status) || hop > maxRedirectHops || location.trimmed().isEmpty())
        return {};
    const QUrl target = from.resolved(QUrl::fromEncoded(location.trimmed()));
    return target.isValid() && isHttpUrl(target) && !target.host().isEmpty() ? target : QUrl();
}

bool mayCarryCredentials(const QUrl& first, const QUrl& target, bool downgraded) {
    return !downgraded && mayReceiveCredentials(first, target);
}

bool isDowngrade(const QUrl& from, const QUrl& to) {
    return web::isDowngrade(originOf(from), originOf(to));
}

bool isHttpUrl(const QUrl& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

bool isSameOrigin(const QUrl& one, const QUrl& other) {
    return originOf(one) == originOf(other);
}

bool mayReceiveCredentials(const QUrl& first, const QUrl& target) {
    return web::mayReceiveCredentials(originOf(first), originOf(target));
}

QUrl linkedAddress(const QUrl& answerAddress, const QString& link) {
    if (link.trimmed().isEmpty())
        return {};
    const QUrl resolved = answerAddress.resolved(QUrl(link.trimmed()));
    return isHttpUrl(resolved) && !resolved.host().isEmpty() ? resolved : QUrl();
}

QString percentEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl addressWithId(const QString& address, const QString& id, const QString& rest) {
    // Neither separates a path's segments nor a query's values, nor ends either of them.
    constexpr char keptInIds[] = "/:@!$'()*,";
    // Some servers read a backslash, as it stands or escaped, as a path separator too.
    if (QString(id).replace('\\', '/').split('/').contains(".."))
        return {};
    const QUrl base(address);
    const QUrl named(address + QString::fromLatin1(QUrl::toPercentEncoding(id, keptInIds)) + rest);
    return isHttpUrl(named) && isSameOrigin(base, named) ? named : QUrl();
}

QByteArray formEncoded(const FormFields& fields) {
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

QByteArray basicAuthorization(const QString& user, const QString& password) {
    return "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
}

QByteArray bearerAuthorization(const QString& token) {
    return "Bearer " + token.toUtf8();
}

} // namespace bs
