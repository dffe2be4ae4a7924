/// Turns the bytes of a service's answer into text in the encoding that the answer itself gives, so that an answer in
/// UTF-16, or one that begins with a byte-order mark, reads as the same one in UTF-8. Any thread may call these.
#pragma once

#include <QByteArray>
#include <QString>

namespace bs {

/// A byte-order mark decides the encoding, and otherwise UTF-8. Up to the first NUL character, without the mark.
QString textOf(const QByteArray& body);

/// As the XML reader decodes a document: a byte-order mark decides, then the signature of UTF-16 without one, then the
/// encoding that the XML declaration names, and otherwise UTF-8. A service known to send another 8-bit encoding than it
/// declares names it in `assumedEncoding`, which then stands in for the declaration. Up to the first NUL character,
/// without the mark.
QString xmlTextOf(const QByteArray& body, const QByteArray& assumedEncoding = {});

} // namespace bs
