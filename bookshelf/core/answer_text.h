/// Turns the bytes of a service's answer into text in the encoding that the answer itself gives, so that an answer in
/// UTF-16, or one that begins with a byte-order mark, reads as the same one in UTF-8. Any thread may call these.
#pragma once

#include <QByteArray>
#include <QString>

namespace bs {

/// A byte-order mark decides the encoding, and otherwise UTF-8. Up to the first NUL character, without the mark.
QString textOf(const QByteArray& body);

/// By the engine's rule for a service's answer (`ust_answer_toUtf8`), which reads XML as an XML processor tells its
/// encoding. `serverEncoding` is a DAISY Online provider's setting of that name, "latin1" for a service that sends
/// Latin-1 whatever it declares.
QString xmlTextOf(const QByteArray& body, const QByteArray& serverEncoding = {});

} // namespace bs
