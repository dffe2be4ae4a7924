#include "local/store.h"

#include "local/async.h"
#include "local/disk.h"
#include "local/folder_scan.h"

namespace bs::Content {

qts::FuturePtr<bool> Store::removeContent(const QStringList& paths) const {
    // Renaming is quick, and frees each name for new content while the old is still being removed.
    std::shared_ptr<QTemporaryDir> scratch;
    QStringList doomed;
    for (const QString& path : paths) {
        if (!isStrictlyInside(path, rootPath))
            continue;
        if (!scratch)
            scratch = makeScratchFolder(rootPath);
        const QString aside = scratch->isValid() ? scratch->filePath(QString::number(doomed.size())) : QString();
        doomed.append(!aside.isEmpty() && QDir().rename(path, aside) ? aside : path);
    }

    return futureOf([scratch, doomed, expected = paths.size()] {
        const bool removedAll = std::count_if(doomed.begin(), doomed.end(), removePath) == expected;
        if (scratch && scratch->isValid())
            scratch->remove();
        return removedAll;
    });
}

qts::FuturePtr<QList<Book>> Store::scan(const QString& path, unsigned depth) const {
    return futureOf([path, depth, playlists = playlistFolder] { return scanFolder(path, depth, playlists); });
}

} // namespace bs::Content
