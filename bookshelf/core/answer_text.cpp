#include "core/answer_text.h"

#include "core/http.h"

#include <ust/answer.h>

#include <memory>

namespace bs {

namespace {

const char* orNull(const QByteArray& text) {
    return text.isEmpty() ? nullptr : text.constData();
}

/// Without the memory to read it, the answer reads as none.
QString textFrom(char* utf8, std::size_t length) {
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(utf8, ust_answer_free);
    return text ? QString::fromUtf8(text.get(), static_cast<int>(length)) : QString();
}

/// By an engine rule that needs the header alone.
QString textBy(char* (*rule)(const char*, std::size_t, const char*, std::size_t*), const QByteArray& body,
               const QByteArray& contentType) {
    std::size_t length = 0;
    char* text = rule(body.constData(), static_cast<std::size_t>(body.size()), orNull(contentType), &length);
    return textFrom(text, length);
}

QByteArray contentTypeOf(const HttpResponse& response) {
    return response.header("Content-Type");
}

} // namespace

QString textOf(const QByteArray& body, const QByteArray& contentType) {
    return textBy(ust_answer_plainToUtf8, body, contentType);
}

QString textOf(const HttpResponse& response) {
    return textOf(response.body, contentTypeOf(response));
}

QString pageTextOf(const QByteArray& body, const QByteArray& contentType) {
    return textBy(ust_answer_pageToUtf8, body, contentType);
}

QString pageTextOf(const HttpResponse& response) {
    return pageTextOf(response.body, contentTypeOf(response));
}

QString xmlTextOf(const QByteArray& body, const QByteArray& contentType, const QByteArray& serverEncoding) {
    std::size_t length = 0;
    char* text = ust_answer_toUtf8(body.constData(), static_cast<std::size_t>(body.size()), orNull(contentType),
                                   orNull(serverEncoding), &length);
    return textFrom(text, length);
}

QString xmlTextOf(const HttpResponse& response) {
    return xmlTextOf(response.body, contentTypeOf(response));
}

} // namespace bs
