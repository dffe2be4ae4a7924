/// The layout of the magazine folder: a folder for each provider, and in it one for each downloaded issue. A plain
/// value, for any thread.
#pragma once

#include <QString>

namespace bs::Local::Magazine {

class IssueFolders {
public:
    IssueFolders(const QString& magazineDir, const QString& contentProviderId);

    /// The issue folder that holds the absolute `path`. Empty when that is none of this provider's: providers send
    /// locations too, and those must never pass for local files.
    QString folderOf(const QString& path) const;

    /// Whether `path` is in an issue folder and exists.
    bool holds(const QString& path) const;

    /// Moves a downloaded file, or the folder around it, into a new issue folder, and gives the path of the file to
    /// open. Empty on failure.
    QString store(const QString& downloadedFile, const QString& mimeType) const;

private:
    QString prefix_; ///< An issue folder's path up to its counter.
};

} // namespace bs::Local::Magazine
