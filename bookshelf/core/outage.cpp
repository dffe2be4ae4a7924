#include "core/outage.h"

#include "core/answer_text.h"
#include "core/html_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace bs {

namespace {

/// Where a page says that it is one.
constexpr int startOfPage = 512;

bool isRedirect(int status) {
    return status >= HttpStatus::FirstRedirect && status < HttpStatus::FirstClientError;
}

/// Whether a refusal says that it is about how much is asked, not who asks, and so passes with time: in the words of
/// Google's APIs, whose errors give a domain and a reason for each.
bool countsRequests(const QByteArray& body) {
    static const QStringList reasons = {"rateLimitExceeded", "userRateLimitExceeded", "dailyLimitExceeded",
                                        "quotaExceeded"};
    const QJsonArray errors =
        QJsonDocument::fromJson(body).object().value("error").toObject().value("errors").toArray();
    return std::ranges::any_of(errors, [](const QJsonValue& error) {
        return error["domain"] == "usageLimits" || reasons.contains(error["reason"].toString());
    });
}

bool looksLikeHtmlPage(const QByteArray& body) {
    // Enough bytes for as many characters in UTF-16.
    const QString start = textOf(body.left(2 * startOfPage + 2)).left(startOfPage).toLower();
    return start.contains("<!doctype html") || start.contains("<html") || start.contains("<head") ||
           start.contains("<body");
}

bool isJson(const QByteArray& body) {
    QJsonParseError error;
    return !QJsonDocument::fromJson(body, &error).isNull() && error.error == QJsonParseError::NoError;
}

bool namedAs(QStringView name, const QString& wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

/// Whether the body is well-formed XML whose root is not an HTML page (and is `root`, when given), with an element
/// named as one of `marks`, when there are any.
bool isXml(const QString& text, const QString& root = {}, const QStringList& marks = {}) {
    QXmlStreamReader reader(text);
    bool rootSeen = false;
    bool marked = marks.isEmpty();
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!std::exchange(rootSeen, true) &&
            (namedAs(reader.name(), "html") || (!root.isEmpty() && !namedAs(reader.name(), root))))
            return false;
        marked =
            marked || std::ranges::any_of(marks, [&](const QString& mark) { return namedAs(reader.name(), mark); });
    }
    return rootSeen && !reader.hasError() && marked;
}

/// An object holds one of the marks; an array is empty or holds such objects.
bool holdsMark(const QJsonDocument& document, const QStringList& marks) {
    const auto marked = [&](const QJsonObject& object) {
        return object.isEmpty() ||
               std::ranges::any_of(marks, [&](const QString& mark) { return object.contains(mark); });
    };
    if (document.isObject())
        return marked(document.object());
    const QJsonArray array = document.array();
    return std::ranges::all_of(array,
                               [&](const QJsonValue& value) { return value.isObject() && marked(value.toObject()); });
}

/// `contentType` is the answer's Content-Type, which may name the encoding of its text.
bool isInFormat(const QByteArray& body, const QByteArray& contentType, AnswerFormat format) {
    if (format == AnswerFormat::Any)
        return true;
    if (body.trimmed().isEmpty())
        return false;
    switch (format) {
    case AnswerFormat::Json:
        return isJson(body);
    case AnswerFormat::JsonObject:
        return isJson(body) && QJsonDocument::fromJson(body).isObject();
    case AnswerFormat::JsonArray:
        return isJson(body) && QJsonDocument::fromJson(body).isArray();
    case AnswerFormat::Xml:
        return isXml(xmlTextOf(body, contentType));
    case AnswerFormat::Soap:
        return isXml(xmlTextOf(body, contentType), "Envelope");
    case AnswerFormat::Text:
        return !sentenceOf(body, contentType).isEmpty();
    case AnswerFormat::Any:
    case AnswerFormat::Html:
        break;
    }
    return true;
}

/// `<name>` is an element, `name="value"` an attribute, and any other mark words of the page's text.
bool isMarkOf(const HtmlPage& page, const QString& mark) {
    static const QRegularExpression attribute(R"re(^([^=\s]+)="(.*)"$)re");
    if (mark.startsWith('<') && mark.endsWith('>'))
        return page.hasElement(mark.mid(1, mark.size() - 2));
    if (const QRegularExpressionMatch named = attribute.match(mark); named.hasMatch())
        return page.hasAttribute(named.captured(1), named.captured(2));
    return page.text().contains(mark, Qt::CaseInsensitive);
}

bool isInShape(const QByteArray& body, const QByteArray& contentType, const SignInShape& shape) {
    if (shape.format == AnswerFormat::Any)
        return true;
    if (shape.format == AnswerFormat::Soap)
        return isXml(xmlTextOf(body, contentType), "Envelope", shape.marks);
    if (shape.format == AnswerFormat::Xml)
        return isXml(xmlTextOf(body, contentType), {}, shape.marks);
    if (!isInFormat(body, contentType, shape.format))
        return false;
    if (shape.marks.isEmpty())
        return true;
    if (shape.format == AnswerFormat::Json || shape.format == AnswerFormat::JsonObject ||
        shape.format == AnswerFormat::JsonArray)
        return holdsMark(QJsonDocument::fromJson(body), shape.marks);
    if (shape.format != AnswerFormat::Html) {
        const QString text = textOf(body, contentType);
        return std::ranges::any_of(shape.marks,
                                   [&](const QString& mark) { return text.contains(mark, Qt::CaseInsensitive); });
    }
    const HtmlPage page(body, {}, contentType);
    return std::ranges::any_of(shape.marks, [&](const QString& mark) { return isMarkOf(page, mark); });
}

} // namespace

bool isOutage(const HttpResponse& response) {
    // No request was sent, so nothing can have stood in for the answer.
    if (response.url.isEmpty() && !response.networkFailed)
        return false;
    // What a redirect to elsewhere led to stands in for the service, as the redirect itself would.
    if (response.leftOrigin)
        return true;
    const int status = response.status;
    if (response.networkFailed || status == HttpStatus::None || status >= HttpStatus::FirstServerError ||
        status == HttpStatus::RequestTimeout || status == HttpStatus::TooManyRequests)
        return true;
    if (status == HttpStatus::Forbidden && countsRequests(response.body))
        return true;
    if (!isRedirect(status))
        return false;
    const QUrl target = response.url.resolved(QUrl(QString::fromUtf8(response.header("Location"))));
    return !isSameOrigin(response.url, target);
}

bool isOutage(const HttpResponse& response, AnswerFormat format) {
    if (isOutage(response))
        return true;
    const bool unsent = response.url.isEmpty();
    return !unsent && !isRedirect(response.status) &&
           !isInFormat(response.body, response.header("Content-Type"), format);
}

bool isOutage(const HttpResponse& response, const SignInShape& shape) {
    if (isOutage(response))
        return true;
    const int status = response.status;
    if (response.url.isEmpty())
        return false;
    if (isRedirect(status))
        return !shape.redirectAnswers;
    if (status < HttpStatus::FirstRedirect)
        return !isInShape(response.body, response.header("Content-Type"), shape);
    if (status == HttpStatus::ProxyAuthenticationRequired)
        return true;
    const bool challenged = status == HttpStatus::Unauthorized && !response.header("WWW-Authenticate").isEmpty();
    return !challenged && looksLikeHtmlPage(response.body) &&
           !(shape.format == AnswerFormat::Html && isInShape(response.body, response.header("Content-Type"), shape));
}

QString sentenceOf(const QByteArray& body, const QByteArray& contentType) {
    const QString text = textOf(body, contentType).trimmed();
    const bool markup =
        text.startsWith('<') || text.startsWith('{') || text.startsWith('[') || isJson(body) || looksLikeHtmlPage(body);
    return markup ? QString() : text;
}

QString sentenceOf(const HttpResponse& response) {
    return sentenceOf(response.body, response.header("Content-Type"));
}

} // namespace bs
