#include "local/issue_folders.h"

#include "core/file_names.h"
#include "local/disk.h"
#include "local/start_file.h"

namespace bs::Local::Magazine {

IssueFolders::IssueFolders(const QString& magazineDir, const QString& contentProviderId)
    : prefix_(QDir::cleanPath(qts::makePath(magazineDir, {contentProviderId, "mag"}))) {}

QString IssueFolders::folderOf(const QString& path) const {
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(prefix_))
        return {};
    int end = prefix_.size();
    while (end < clean.size() && clean[end].isDigit())
        ++end;
    return end < clean.size() && clean[end] == '/' ? clean.left(end) : QString();
}

bool IssueFolders::holds(const QString& path) const {
    return !folderOf(path).isEmpty() && QFileInfo::exists(path);
}

QString IssueFolders::store(const QString& downloadedFile, const QString& mimeType) const {
    const auto format = Content::getFormat(mimeType);
    if (!format || downloadedFile.isEmpty())
        return {};

    const QFileInfo file(downloadedFile);
    const QString folder =
        format->hasStartFile ? moveFolderTo(file.absolutePath(), prefix_) : createUniqueFolder(prefix_);
    if (folder.isEmpty())
        return {};
    const QString path = format->hasStartFile
                             ? findBookFile(folder)
                             : moveFileInto(downloadedFile, folder, file.baseName(), '.' + file.completeSuffix());
    if (path.isEmpty())
        removePath(folder);
    return path;
}

} // namespace bs::Local::Magazine
