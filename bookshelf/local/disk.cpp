#include "local/disk.h"

#include "core/file_names.h"
#include "core/files.h"
#include "local/async.h"

#include <QUuid>

#include <cstdio>
#include <mutex>

namespace bs {
namespace {

const QLatin1String scratchPrefix(".scratch-");

/// Held from choosing a free name to creating it, since imports run side by side.
std::mutex namingMutex;

const QString& ownScratchPrefix() {
    static const QString prefix = scratchPrefix + QUuid::createUuid().toString(QUuid::Id128).left(8);
    return prefix;
}

/// Unlike QFile::rename, it replaces the empty file or folder that reserves the name, and never copies.
bool renameOver(const QString& source, const QString& target) {
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

QString createUniqueFile(const QString& folder, const QString& baseName, const QString& extension,
                         const QSet<QString>& claimed) {
    const std::lock_guard lock(namingMutex);
    const QString path = qts::getUniqueFileName(folder, baseName, extension, false, claimed);
    return !path.isEmpty() && QFile(path).open(QIODevice::NewOnly) ? path : QString();
}

QString entryIgnoringCase(const QDir& folder, const QString& name) {
    if (folder.exists(name))
        return folder.filePath(name);
    for (const QFileInfo& entry : listFolder(folder.path(), QDir::AllEntries)) {
        if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return entry.filePath();
    }
    return {};
}

} // namespace

QFileInfoList listFolder(const QString& folder, QDir::Filters kinds) {
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList(kinds | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

bool isSameOrInside(const QString& path, const QString& folder) {
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() &&
           qts::addTrailingSlash(inner).startsWith(qts::addTrailingSlash(outer));
}

bool isStrictlyInside(const QString& path, const QString& folder) {
    const QFileInfo entry(path);
    const QString name = entry.fileName();
    return !name.isEmpty() && name != "." && name != ".." && isSameOrInside(entry.path(), folder);
}

QString resolveLink(const QString& folder, const QString& link) {
    QString path = QDir(folder).absolutePath();
    for (const QString& name : link.split('/', Qt::SkipEmptyParts)) {
        path = entryIgnoringCase(path, name);
        if (path.isEmpty())
            return {};
    }
    return qts::fileExists(path) && isSameOrInside(path, folder) ? QDir::cleanPath(path) : QString();
}

qint64 folderSize(const QString& folder, bool recursive) {
    qint64 size = 0;
    qts::getDirSize(folder, size, recursive);
    return size;
}

QString createUniqueFolder(const QString& path, const QSet<QString>& claimed) {
    const std::lock_guard lock(namingMutex);
    const QString folder = qts::getUniqueDirName(path, claimed);
    return !folder.isEmpty() && qts::mkpath(folder) ? folder : QString();
}

QString moveFileInto(const QString& file, const QString& folder, const QString& baseName, const QString& extension,
                     const QSet<QString>& claimed) {
    const QString target = qts::fileExists(file) ? createUniqueFile(folder, baseName, extension, claimed) : QString();
    if (target.isEmpty() || renameOver(file, target))
        return target;

    // Another file system.
    const auto scratch = makeScratchFolder(folder);
    const QString copy = scratch->filePath("copy");
    if (scratch->isValid() && QFile::copy(file, copy) && renameOver(copy, target)) {
        QFile::remove(file);
        return target;
    }
    QFile::remove(target);
    return {};
}

QString moveFolderTo(const QString& source, const QString& path, const QSet<QString>& claimed) {
    if (!qts::dirExists(source))
        return {};
    const QString target = createUniqueFolder(path, claimed);
    if (target.isEmpty() || renameOver(source, target))
        return target;

    if (!isSameOrInside(target, source) && qts::copyDir(source, true, target)) {
        removePath(source);
        return target;
    }
    removePath(target);
    return {};
}

bool removePath(const QString& path) {
    const QFileInfo entry(path);
    if (!entry.isDir() || entry.isSymLink())
        return QFile::remove(path);
    return qts::removeDir(path, true) && QDir().rmdir(path);
}

std::shared_ptr<QTemporaryDir> makeScratchFolder(const QString& parent) {
    return std::make_shared<QTemporaryDir>(QDir(parent).absoluteFilePath(ownScratchPrefix() + "-XXXXXX"));
}

void removeStaleScratchFolders(const QString& parent) {
    startInPool([parent] {
        for (const QFileInfo& folder : listFolder(parent, QDir::Dirs)) {
            const QString name = folder.fileName();
            if (name.startsWith(scratchPrefix) && !name.startsWith(ownScratchPrefix()))
                removePath(folder.filePath());
        }
    });
}

bool keepDamagedFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    // Not damaged, only kept from being read, and so neither moved nor saved over.
    if (qts::isUnreadable(path))
        return false;
    return !qts::setAside(path).isEmpty();
}

} // namespace bs
