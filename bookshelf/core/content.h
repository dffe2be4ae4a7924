/// The records through which the local library, the providers and the interface exchange content. They are plain
/// values, cheap to copy, and may pass between threads.
#pragma once

#include "core/future.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

namespace bs::Content {

/// A name and its value.
using MetaNvp = QPair<QString, QString>;

/// Pairs in the order of adding. A name may repeat; lookups, changes and removals take the first.
struct Metadata {
    QString metaValue(const QString& name, const QString& defaultValue = {}) const;
    void setMetaValue(const QString& name, const QString& value);
    void addMetaNvp(const QString& name, const QString& value) { metaNvp.append({name, value}); }
    void addMetaNvps(const QVector<MetaNvp>& pairs) { metaNvp += pairs; }
    void removeMetaValue(const QString& name);

    QVector<MetaNvp> metaNvp;
};

/// One file or download of a book or an issue.
struct Location {
    /// A local path or an address.
    QString url;
    QString mimetype;
    /// In bytes. See `cappedSize` for a field of 32 bits.
    qint64 size = 0;
    /// The size is this file's own, as its source gave it; else it was told for the book as a whole, over all its
    /// forms, and is only a hint. Not stored: a book in the library has its file.
    bool sizeIsExact = false;
};

/// The size as far as 32 bits hold it.
int cappedSize(qint64 size);

struct Book : Metadata {
    void addLocation(const Location& location) { locations.append(location); }
    void setLocalId(const QString& value) { localId = value; }
    void setThumbnailUrl(const QString& value) { thumbnailUrl = value; }
    void setContentProviderId(const QString& value) { contentProviderId = value; }

    /// Sets `id` to the MD5 of title, author, edition and language. Stored and synchronised records are keyed by it.
    void generateId();

    QString id;
    QString title;
    QString author;
    QString edition;
    QString language;
    /// "0" for a local book.
    QString contentProviderId;
    QVector<Location> locations;
    /// The identifier that the book carries itself, or the provider's own.
    QString localId;
    QString thumbnailUrl;
    QString description;
    QVector<QString> extraStrings;
    /// Bits that providers set for the host.
    int flags = 0;
};

struct Issue : Metadata {
    QString id;
    QString name;
    QString edition;
    QDateTime publicationDate;
    QVector<Location> locations;
};

struct Magazine : Metadata {
    QString id;
    QString name;
    QString language;
    QString contentProviderId;
    /// The user whose subscription this is.
    QString user;
    qint64 updateInterval = 0;
};

using IssueList = QVector<Issue>;
using BookFuturePtr = qts::FuturePtr<Book>;

} // namespace bs::Content
