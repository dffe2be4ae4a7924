#include "providers/dodp/protocol/client.h"

#include "core/answer_text.h"
#include "core/network_manager.h"
#include "providers/dodp/protocol/response_reader.h"

#include <QTime>

namespace bs::dodp {

namespace {

namespace reader = dodpXmlResponseReader;
namespace writer = dodpXmlRequestWriter;

constexpr char hiddenValue[] = "***";
/// The bodies have no XML declaration, and without a charset a strict service reads text/xml as US-ASCII.
constexpr char contentType[] = "text/xml; charset=utf-8";

QNetworkCookieJar& cookieJar() {
    return *NetworkManager::networkAccessManager()->cookieJar();
}

} // namespace

template <class Answer, class Read>
void dodpClient::exchange(const QString& operation, const QByteArray& body, Read read, Receiver<Answer> receiver) {
    const auto onReply = [this, operation, read, handler = std::move(receiver.handler)](const HttpResponse& response) {
        if (response.stopped != AnswerStop::TooLarge)
            return handler(read(receive(operation, response)));
        Answer refused = read(QString());
        refused.errorText = answerTooLarge;
        handler(refused);
    };
    if (receiver.request)
        whenReplied(send(operation, body), this, receiver.request, onReply);
    else
        whenReplied(send(operation, body), this, onReply);
}

void dodpClient::confirm(const QString& operation, const QByteArray& body, Receiver<Bool> receiver) {
    const auto read = [operation](const QString& reply) { return reader::readBool(reply, operation); };
    exchange(operation, body, read, std::move(receiver));
}

void dodpClient::logOn(Receiver<Bool> receiver) {
    ++session_->logOnCount;
    confirm("logOn", writer::logOn(session_->userName, session_->password), std::move(receiver));
}

void dodpClient::logOff() {
    const auto onReply = [this, logOnCount = session_->logOnCount](const HttpResponse& response) {
        if (session_->logOnCount != logOnCount)
            return;
        receive("logOff", response);
        session_->userName.clear();
        session_->password.clear();
        session_->loggedIn = false;
        session_->cookies.clear();
        loadCookies();
    };
    whenReplied(send("logOff", writer::withoutArguments("logOff")), this, onReply);
}

void dodpClient::setReadingSystemAttributes(const ReadingSystemAttributes& attributes, Receiver<Bool> receiver) {
    confirm("setReadingSystemAttributes", writer::setReadingSystemAttributes(attributes), std::move(receiver));
}

void dodpClient::getServiceAttributes(Receiver<ServiceAttributes> receiver) {
    const QString operation = "getServiceAttributes";
    exchange(operation, writer::withoutArguments(operation), reader::getServiceAttributes, std::move(receiver));
}

void dodpClient::getContentList(const QString& listId, ItemRange range, Receiver<ContentList> receiver) {
    exchange("getContentList", writer::getContentList(listId, range), reader::getContentList, std::move(receiver));
}

void dodpClient::issueContent(const QString& contentId, Receiver<Bool> receiver) {
    const QString operation = "issueContent";
    confirm(operation, writer::withContentId(operation, contentId), std::move(receiver));
}

void dodpClient::getContentMetadata(const QString& contentId, Receiver<Metadata> receiver) {
    const QString operation = "getContentMetadata";
    exchange(operation, writer::withContentId(operation, contentId), reader::getContentMetadata, std::move(receiver));
}

void dodpClient::getContentResources(const QString& contentId, Receiver<ContentResources> receiver) {
    const QString operation = "getContentResources";
    exchange(operation, writer::withContentId(operation, contentId), reader::getContentResources, std::move(receiver));
}

void dodpClient::returnContent(const QString& contentId, Receiver<Bool> receiver) {
    const QString operation = "returnContent";
    confirm(operation, writer::withContentId(operation, contentId), std::move(receiver));
}

void dodpClient::getQuestions(const UserResponses& responses, Receiver<Question> receiver) {
    exchange("getQuestions", writer::getQuestions(responses), reader::getQuestions, std::move(receiver));
}

QNetworkReply* dodpClient::send(const QString& operation, const QByteArray& body) {
    loadCookies();
    HttpHeaders headers{{"SOAPAction", "\"/" + operation.toLatin1() + '"'}};
    if (!session_->userAgent.isEmpty())
        headers.append({"User-Agent", session_->userAgent.toLocal8Bit()});
    traceText(QString::fromUtf8(operation == "logOn" ? writer::logOn(session_->userName, hiddenValue) : body));
    QNetworkReply* reply = httpPost(QUrl(session_->serviceUrl), contentType, body, headers);
    return operation == "logOn" ? carryingCredentials(reply) : reply;
}

QString dodpClient::receive(const QString& operation, const HttpResponse& response) {
    // Another session may have filled the shared jar for the same address while this request was under way.
    loadCookies();
    const QUrl url(session_->serviceUrl);
    cookieJar().setCookiesFromUrl(QNetworkCookie::parseCookies(response.header("Set-Cookie")), url);
    session_->cookies = cookieJar().cookiesForUrl(url);

    const QString text = xmlTextOf(response.body, response.header("Content-Type"), session_->encoding.toUtf8());
    if (trace) {
        if (operation == "logOn")
            traceCookies();
        traceText(text);
        trace(QString("DODP %1: HTTP status %2").arg(operation).arg(response.status));
    }
    return text;
}

/// The jar, rather than a header, carries the cookies, so that the downloads of a book's files have them too.
void dodpClient::loadCookies() const {
    NetworkManager::clearCookies(session_->serviceUrl);
    cookieJar().setCookiesFromUrl(session_->cookies, QUrl(session_->serviceUrl));
}

void dodpClient::traceCookies() const {
    if (session_->cookies.isEmpty())
        trace("DODP no server cookie received...");
    for (const QNetworkCookie& cookie : std::as_const(session_->cookies))
        trace(QString("DODP cookie: %1=%2; domain=%3; path=%4")
                  .arg(QString::fromLatin1(cookie.name()), hiddenValue, cookie.domain(), cookie.path()));
}

void dodpClient::traceText(const QString& text) const {
    if (!trace)
        return;
    trace(QTime::currentTime().toString("hh:mm:ss"));
    trace(text);
}

} // namespace bs::dodp
