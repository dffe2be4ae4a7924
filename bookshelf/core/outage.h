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
    /// JSON whose top value is an array, as a list is.
    JsonArray,
    /// Well-formed XML whose root is not an HTML page.
    Xml,
    /// Plain text, not markup or JSON.
    Text,
    /// A page of the service's own web site; only its own marks can tell it from another page.
    Html,
    /// A SOAP envelope, which holds the service's answer or its fault.
    Soap,
};

/// How a kind of service answers a sign-in, its refusals as well as its welcome. Each kind says it once, beside the
/// kind, and the rule below tells by it what the service said from what stood in for it.
struct SignInShape {
    AnswerFormat format = AnswerFormat::Any;
    /// Of which an answer holds one, compared ignoring case: members of a JSON object (or of the objects of an array),
    /// elements of XML, or words of a text. On a page a mark is an element (`<pre>`), an attribute with its value
    /// (`name="UserName"`) or words of what it shows, never what a comment or a script holds. Without marks every body
    /// in the format is an answer, and so is an empty JSON object or array.
    QStringList marks = {};
    /// A redirect within the service answers, as a site's form answers a good sign-in; otherwise every redirect on the
    /// way to a sign-in stands in for an answer, since the page it leads to is none.
    bool redirectAnswers = false;
};

/// No whole answer came (the connection failed, stalled or broke off), the status is 5xx, 408 or 429, a 403 says that
/// a rate or a quota of requests has been reached, or the reply redirects away from the origin of the request, or a
/// redirect that was followed led away from it (`HttpResponse::leftOrigin`).
bool isOutage(const HttpResponse& response);

/// Also when the body is empty or not in `format`: JSON that does not parse to the end, XML that is cut off or is an
/// HTML page, or markup where plain text is expected. A redirect within the service has no body to look at.
bool isOutage(const HttpResponse& response, AnswerFormat format);

/// Also, on the way to a sign-in: a redirect (unless the kind's answers redirect), a 2xx whose body is not in the
/// shape, a 407, and a 401 without a challenge, a 403 or another 4xx whose body is a web page without the kind's marks,
/// as proxies, web filters and network login pages answer. The service's own refusals stay refusals: a 401 with a
/// challenge, and any 4xx whose body is empty, in the shape or not a web page.
bool isOutage(const HttpResponse& response, const SignInShape& shape);

/// The body as a text that the service meant for the reader, in the encoding that its mark or the charset of
/// `contentType` names (`textOf`); empty when it is markup or JSON rather than a sentence.
QString sentenceOf(const QByteArray& body, const QByteArray& contentType = {});
QString sentenceOf(const HttpResponse& response);

} // namespace bs
