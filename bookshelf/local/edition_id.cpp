#include "local/edition_id.h"

#include <QCryptographicHash>

namespace bs {

QString editionId(const Content::Book& book, const QString& form, const std::function<bool(const QString&)>& isTaken) {
    if (!isTaken(book.id))
        return book.id;
    const QByteArray fields = (book.title + book.author + book.edition + book.language + '\n' + form).toUtf8();
    for (int count = 1;; ++count) {
        const QByteArray text = count == 1 ? fields : fields + '\n' + QByteArray::number(count);
        const QString id = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
        if (!isTaken(id))
            return id;
    }
}

} // namespace bs
