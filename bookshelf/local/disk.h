/// The careful steps by which the library finds, moves and sets aside files. Any thread may call these.
#pragma once

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace bs {

/// A folder's entries, hidden ones included, sorted by name without regard to case.
QFileInfoList listFolder(const QString& folder, QDir::Filters kinds);

/// Whether `path` names an entry below `folder` once links to folders are followed. The folder itself does not count.
bool isStrictlyInside(const QString& path, const QString& folder);

/// The same, but the folder itself counts.
bool isSameOrInside(const QString& path, const QString& folder);

/// The file that a link of a book names, found without regard to case. Empty when it is missing or outside `folder`.
QString resolveLink(const QString& folder, const QString& link);

qint64 folderSize(const QString& folder, bool recursive = true);

/// Creates the folder `path`, with a counter when that name is taken, or is one of the paths `claimed`. Empty on
/// failure.
QString createUniqueFolder(const QString& path, const QSet<QString>& claimed = {});

/// Moves a file to a free name in `folder`, none of those `claimed`, and gives its new path. On failure that is empty
/// and the file stays.
QString moveFileInto(const QString& file, const QString& folder, const QString& baseName, const QString& extension,
                     const QSet<QString>& claimed = {});

/// Moves a folder to `path`, with a counter when that name is taken or claimed, and gives its new path. On failure that
/// is empty, the source is whole and no part of the target is left.
QString moveFolderTo(const QString& source, const QString& path, const QSet<QString>& claimed = {});

/// Removes a file, a link or a whole folder.
bool removePath(const QString& path);

/// A hidden folder in `parent` for what is on its way in or out. It goes, with all it holds, when the object does.
std::shared_ptr<QTemporaryDir> makeScratchFolder(const QString& parent);

/// Starts removing the scratch folders that an earlier run left in `parent` because it was killed.
void removeStaleScratchFolders(const QString& parent);

/// Keeps a file that could not be read under another name, so that a save does not destroy what it holds.
bool keepDamagedFile(const QString& path);

} // namespace bs
