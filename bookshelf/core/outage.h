/// Tells a service's own answer from what stands in for one while the service is away: no whole answer, a status that
/// says it is away, a redirect to somewhere else (such as a network's login page), or a body that is not in the
/// service's format. Only the service's own answer may turn a sign-in down and so forget the reader's password; an
/// outage keeps it. For the bookshelf thread.
#pragma once

#include "core/http.h"

namespace bs {

/// What a service answers in.
enum class AnswerFormat {
    /// The status alone decides, whatever the body.
    Any,
    Json,
    /// JSON whose top value is an object, as a feed or a record is.
    JsonObject,
    /// Well-formed XML whose root is not an HTML page.
    Xml,
    /// Plain text, not markup or JSON.
    Text,
    /// A page of the service's own web site; only its own marks can tell it from another page.
    Html,
};

/// No whole answer came (the connection failed, stalled or broke off), the status is 5xx, 408 or 429, or the reply
/// redirects away from the origin of the request.
bool isOutage(const HttpResponse& response);

/// Also when the body is empty or not in `format`: JSON that does not parse to the end, XML that is cut off or is an
/// HTML page, or markup where plain text is expected. A redirect within the service has no body to look at.
bool isOutage(const HttpResponse& response, AnswerFormat format);

/// The body as a text that the service meant for the reader; empty when it is markup or JSON rather than a sentence.
QString sentenceOf(const QByteArray& body);

} // namespace bs
