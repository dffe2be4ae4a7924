#include "local/edition_id.h"

#include <QCryptographicHash>

namespace bs {

QString editionDigest(const Content::Book& book, const QString& form) {
    const QByteArray text = (book.title + book.author + book.edition + book.language + '\n' + form).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString plainId(const Content::Book& book) {
    Content::Book plain = book;
    plain.generateId();
    return plain.id;
}

QString editionId(const Content::Book& book, const QString& form, bool editionHasPlainId) {
    return editionHasPlainId ? plainId(book) : editionDigest(book, form);
}

} // namespace bs
