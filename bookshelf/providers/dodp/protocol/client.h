/// Carries requests to a DAISY Online service and hands each answer to the code that asked for it. A provider and each
/// of its downloads own a client, and all of them share one session. For the bookshelf thread.
#pragma once

#include "core/debug_output.h"
#include "core/http.h"
#include "providers/dodp/protocol/answers.h"
#include "providers/dodp/protocol/request_writer.h"

#include <QNetworkCookie>

#include <memory>

namespace bs::dodp {

struct dodpSession {
    QString userName;
    QString password;
    QString serviceUrl;
    QList<QNetworkCookie> cookies;
    /// Empty for the engine's default.
    QString userAgent;
    /// The provider's "serverEncoding": replies are read in the encoding that their Content-Type header or else their
    /// declaration names, but as Latin-1 for "latin1" unless a byte-order mark or UTF-16 says otherwise (`xmlTextOf`).
    QString encoding = "utf8";
    bool loggedIn = false;
    /// Tells a late log-off answer that the session is no longer the one it ended.
    unsigned logOnCount = 0;
};

using SessionPtr = std::shared_ptr<dodpSession>;

/// The future of the request that an exchange serves.
using Request = QSharedPointer<qts::FutureBase>;

/// Where one answer goes. With a request, the exchange is dropped once that has ended, be it replaced or timed out.
template <class Answer>
struct Receiver {
    using Handler = std::function<void(const Answer&)>;

    Receiver(std::invocable<Answer> auto onAnswer) : handler(std::move(onAnswer)) {}
    Receiver(Request served, Handler onAnswer) : request(std::move(served)), handler(std::move(onAnswer)) {}

    Request request;
    Handler handler;
};

/// Every request is sent at once and answered at most once, never before its call returns and never after the client
/// has gone. Whatever goes wrong on the way arrives as a fault.
class dodpClient : public QObject {
public:
    explicit dodpClient(SessionPtr session) : session_(std::move(session)) {}

    /// With the session's user name and password.
    void logOn(Receiver<Bool> receiver);
    /// Any answer empties the session, unless a log-on has begun since.
    void logOff();
    void setReadingSystemAttributes(const ReadingSystemAttributes& attributes, Receiver<Bool> receiver);
    void getServiceAttributes(Receiver<ServiceAttributes> receiver);
    void getContentList(const QString& listId, ItemRange range, Receiver<ContentList> receiver);
    void issueContent(const QString& contentId, Receiver<Bool> receiver);
    void getContentMetadata(const QString& contentId, Receiver<Metadata> receiver);
    void getContentResources(const QString& contentId, Receiver<ContentResources> receiver);
    void returnContent(const QString& contentId, Receiver<Bool> receiver);
    void getQuestions(const UserResponses& responses, Receiver<Question> receiver);

    /// Sees every body, but neither the password nor the value of a cookie.
    DebugOutput trace;

private:
    template <class Answer, class Read>
    void exchange(const QString& operation, const QByteArray& body, Read read, Receiver<Answer> receiver);
    void confirm(const QString& operation, const QByteArray& body, Receiver<Bool> receiver);

    QNetworkReply* send(const QString& operation, const QByteArray& body);
    QString receive(const QString& operation, const HttpResponse& response);
    void loadCookies() const;
    void traceCookies() const;
    void traceText(const QString& text) const;

    SessionPtr session_;
};

} // namespace bs::dodp
