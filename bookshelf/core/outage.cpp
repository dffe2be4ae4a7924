#include "core/outage.h"

#include <QJsonDocument>
#include <QXmlStreamReader>

namespace bs {

namespace {

/// Where a page says that it is one.
constexpr int startOfPage = 512;

bool isRedirect(int status) {
    return status >= HttpStatus::FirstRedirect && status < HttpStatus::FirstClientError;
}

bool looksLikeHtmlPage(const QByteArray& body) {
    const QByteArray start = body.left(startOfPage).toLower();
    return start.contains("<!doctype html") || start.contains("<html") || start.contains("<head") ||
           start.contains("<body");
}

bool isJson(const QByteArray& body) {
    QJsonParseError error;
    return !QJsonDocument::fromJson(body, &error).isNull() && error.error == QJsonParseError::NoError;
}

bool isXml(const QByteArray& body) {
    QXmlStreamReader reader(body);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && !std::exchange(rootSeen, true) &&
            reader.name().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return rootSeen && !reader.hasError();
}

bool isInFormat(const QByteArray& body, AnswerFormat format) {
    if (format == AnswerFormat::Any)
        return true;
    if (body.trimmed().isEmpty())
        return false;
    switch (format) {
    case AnswerFormat::Json:
        return isJson(body);
    case AnswerFormat::JsonObject:
        return isJson(body) && QJsonDocument::fromJson(body).isObject();
    case AnswerFormat::Xml:
        return isXml(body);
    case AnswerFormat::Text:
        return !sentenceOf(body).isEmpty();
    case AnswerFormat::Any:
    case AnswerFormat::Html:
        break;
    }
    return true;
}

} // namespace

bool isOutage(const HttpResponse& response) {
    // No request was sent, so nothing can have stood in for the answer.
    if (response.url.isEmpty() && !response.networkFailed)
        return false;
    const int status = response.status;
    if (response.networkFailed || status == HttpStatus::None || status >= HttpStatus::FirstServerError ||
        status == HttpStatus::RequestTimeout || status == HttpStatus::TooManyRequests)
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
    return !unsent && !isRedirect(response.status) && !isInFormat(response.body, format);
}

QString sentenceOf(const QByteArray& body) {
    const QString text = QString::fromUtf8(body.constData()).trimmed();
    const bool markup =
        text.startsWith('<') || text.startsWith('{') || text.startsWith('[') || isJson(body) || looksLikeHtmlPage(body);
    return markup ? QString() : text;
}

} // namespace bs
