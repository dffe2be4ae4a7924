/// What the library keeps about one copy of a book, and that record as a row of texts for a storage format. Plain
/// values, for any thread.
#pragma once

#include <QPair>
#include <QString>
#include <QVector>

namespace bs_mig {

using Row = QVector<QPair<QString, QString>>;

/// Milliseconds since 1970 in UTC. 0 means not set.
using Time = qint64;

struct BookRecord {
    QString bookId;
    QString title;
    QString author;
    QString edition;
    QString language;
    bool localOnly = false;
    Time addedToDb = 0;
    qint32 size = 0;
    QString contentProviderId;
    QString localId;
    QString thumbnailUrl;
    QString format;
    QString bookPath; ///< Relative to the library folder. Empty once the book is deleted and awaits its return.
    Time lastRead = 0;
    Time contentExpires = 0;
    QString description;
    QVector<QPair<QString, QString>> nvps;

    bool isPresent() const { return !bookPath.isEmpty(); }
};

Row toRow(const BookRecord& record);

/// A missing key reads as empty, and an unknown one is ignored.
BookRecord fromRow(const Row& row);

} // namespace bs_mig
