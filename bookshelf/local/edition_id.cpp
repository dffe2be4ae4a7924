#include "local/edition_id.h"

#include <QCryptographicHash>

namespace bs {
namespace {

QString md5Of(const QByteArray& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QByteArray netstring(const QString& field) {
    const QByteArray bytes = field.toUtf8();
    return QByteArray::number(bytes.size()) + ':' + bytes + ',';
}

} // namespace

QString editionDigest(const Content::Book& book, const QString& form) {
    QByteArray text;
    for (const QString* field : {&book.title, &book.author, &book.edition, &book.language, &form})
        text += netstring(*field);
    return md5Of(text);
}

QStringList earlierIdsOf(const Content::Book& book, const QString& form) {
    Content::Book plain = book;
    plain.generateId();
    return {plain.id, md5Of((book.title + book.author + book.edition + book.language + '\n' + form).toUtf8())};
}

QString editionId(const Content::Book& book, const QString& form,
                  const std::function<bool(const QString& id)>& keepsEdition) {
    for (const QString& id : earlierIdsOf(book, form)) {
        if (keepsEdition(id))
            return id;
    }
    return editionDigest(book, form);
}

} // namespace bs
