#include "core/answer_text.h"

#include <QTextCodec>
#include <ust/answer.h>

#include <memory>

namespace bs {

namespace {

QTextCodec& utf8() {
    return *QTextCodec::codecForMib(106);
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

QString xmlTextOf(const QByteArray& body, const QByteArray& serverEncoding) {
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_answer_toUtf8(body.constData(), static_cast<std::size_t>(body.size()),
                          serverEncoding.isEmpty() ? nullptr : serverEncoding.constData(), &length),
        ust_answer_free);
    // Without the memory to read it, the answer reads as none.
    return text ? QString::fromUtf8(text.get(), static_cast<int>(length)) : QString();
}

} // namespace bs
