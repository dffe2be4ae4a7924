/// Turns the bytes of a service's answer into text in the encoding that the answer gives, by its byte-order mark, the
/// charset of its Content-Type header or, for XML and web pages, their declaration, so that the same text reads the
/// same however it was sent. Any thread may call these.
#pragma once

#include <QByteArray>
#include <QString>

namespace bs {

struct HttpResponse;

/// By the engine's rule for an answer that is neither XML nor a web page (`ust_answer_plainToUtf8`): a byte-order mark
/// decides, then the charset of `contentType`, and otherwise UTF-8. Up to the first NUL character, without the mark.
QString textOf(const QByteArray& body, const QByteArray& contentType = {});
QString textOf(const HttpResponse& response);

/// By the engine's rule for a web page (`ust_answer_pageToUtf8`): a byte-order mark decides, then the charset of
/// `contentType`, then the page's own XML declaration or `meta` element, and otherwise UTF-8.
QString pageTextOf(const QByteArray& body, const QByteArray& contentType = {});
QString pageTextOf(const HttpResponse& response);

/// By the engine's rule for a service's answer (`ust_answer_toUtf8`), which reads XML as a reader of XML received over
/// HTTP tells its encoding: the mark, then the charset of `contentType`, then the XML declaration. `serverEncoding`
/// is a DAISY Online provider's setting of that name, "latin1" for a service that sends Latin-1 whatever it labels.
QString xmlTextOf(const QByteArray& body, const QByteArray& contentType = {}, const QByteArray& serverEncoding = {});
QString xmlTextOf(const HttpResponse& response);

} // namespace bs
