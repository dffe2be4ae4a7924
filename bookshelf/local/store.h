/// Scans and removes content on the thread pool. A small value, used on the bookshelf thread; work that has started
/// goes on without it.
#pragma once

#include "core/content.h"

#include <QStringList>

namespace bs::Content {

struct Store {
    /// Removes files and whole folders, but only those strictly inside `rootPath`. They have left their places when
    /// this returns. True when every one was there and could be removed.
    qts::FuturePtr<bool> removeContent(const QStringList& paths) const;

    /// The books in a file, or in a folder and `depth` levels below it.
    qts::FuturePtr<QList<Book>> scan(const QString& path, unsigned depth) const;

    QString rootPath;
    /// Where a scan writes the playlists of MP3 folders that have none.
    QString playlistFolder;
};

} // namespace bs::Content
