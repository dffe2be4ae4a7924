#include "core/answer_text.h"

#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <iterator>

namespace bs {

namespace {

/// Where the XML declaration ends, at the latest, in a document that has one.
constexpr int declarationLength = 1024;

QTextCodec& utf8() {
    return *QTextCodec::codecForMib(106);
}

/// UTF-16 and UTF-32, which an 8-bit document cannot be in whatever it declares.
bool isWide(const QTextCodec& codec) {
    constexpr int wide[] = {1013, 1014, 1015, 1017, 1018, 1019};
    return std::ranges::find(wide, codec.mibEnum()) != std::end(wide);
}

/// The one that a byte-order mark names, or UTF-16 told by the "<?" that begins every declaration.
QTextCodec* markedCodec(const QByteArray& body) {
    if (QTextCodec* marked = QTextCodec::codecForUtfText(body, nullptr))
        return marked;
    if (body.startsWith(QByteArray("<\0?\0", 4)))
        return QTextCodec::codecForName("UTF-16LE");
    if (body.startsWith(QByteArray("\0<\0?", 4)))
        return QTextCodec::codecForName("UTF-16BE");
    return nullptr;
}

QTextCodec* declaredCodec(const QByteArray& body) {
    if (!body.startsWith("<?xml"))
        return nullptr;
    const int end = body.indexOf("?>");
    if (end < 0 || end > declarationLength)
        return nullptr;
    static const QRegularExpression encoding(R"(\sencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)");
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(body.left(end)));
    QTextCodec* codec = match.hasMatch() ? QTextCodec::codecForName(match.captured(2).toLatin1()) : nullptr;
    return codec && !isWide(*codec) ? codec : nullptr;
}

QString decoded(const QByteArray& body, QTextCodec& codec) {
    QString text = codec.toUnicode(body);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    if (const int nul = text.indexOf(QChar::Null); nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

QString textOf(const QByteArray& body) {
    QTextCodec* marked = QTextCodec::codecForUtfText(body, nullptr);
    return decoded(body, marked ? *marked : utf8());
}

QString xmlTextOf(const QByteArray& body, const QByteArray& assumedEncoding) {
    QTextCodec* codec = markedCodec(body);
    if (!codec && !assumedEncoding.isEmpty())
        codec = QTextCodec::codecForName(assumedEncoding);
    if (!codec)
        codec = declaredCodec(body);
    return decoded(body, codec ? *codec : utf8());
}

} // namespace bs
