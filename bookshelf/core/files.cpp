#include "core/files.h"

#include "core/file_names.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace qts {

namespace {

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QFileInfoList filesOf(const QString& folder, QDir::Filters extra = QDir::Hidden) {
    return QDir(folder).entryInfoList(QDir::Files | extra, QDir::Name);
}

QFileInfoList foldersOf(const QString& folder, QDir::Filters extra = QDir::Hidden) {
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | extra, QDir::Name);
}

QString keyOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

/// The saved files that the system would not give when they were last read, which a save would otherwise destroy.
struct Unreadable {
    std::mutex mutex;
    std::set<QString> files;
    UnreadableFileReporter reporter;

    static Unreadable& instance() {
        static Unreadable unreadable;
        return unreadable;
    }
};

SavedFile readWhole(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {std::nullopt, errno};
    QByteArray bytes;
    char block[1 << 16];
    while (true) {
        const ssize_t got = TEMP_FAILURE_RETRY(::read(descriptor, block, sizeof block));
        if (got < 0) {
            const int error = errno;
            ::close(descriptor);
            return {std::nullopt, error};
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<int>(got));
    }
    ::close(descriptor);
    return {std::move(bytes), 0};
}

} // namespace

bool mkpath(const QString& path) {
    return !path.isEmpty() && QDir().mkpath(path);
}

bool dirExists(const QString& path) {
    return QFileInfo(path).isDir();
}

bool fileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

bool isEmptyDir(const QString& path) {
    return dirExists(path) && QDir(path).isEmpty(everyEntry);
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

SavedFile readSavedFile(const QString& path) {
    if (path.isEmpty())
        return {std::nullopt, ENOENT};
    SavedFile read = readWhole(path);
    // Only a file that is there and will not be given is kept from saves; a missing one is an empty start.
    const bool unreadable = !read.bytes && read.error != ENOENT && read.error != ENOTDIR;
    Unreadable& registry = Unreadable::instance();
    UnreadableFileReporter told;
    {
        const std::scoped_lock lock(registry.mutex);
        if (!unreadable)
            registry.files.erase(keyOf(path));
        else if (registry.files.insert(keyOf(path)).second)
            told = registry.reporter;
    }
    if (told)
        told(path, read.error);
    return read;
}

bool isUnreadable(const QString& path) {
    Unreadable& registry = Unreadable::instance();
    const std::scoped_lock lock(registry.mutex);
    return registry.files.contains(keyOf(path));
}

void setUnreadableFileReporter(UnreadableFileReporter reporter) {
    Unreadable& registry = Unreadable::instance();
    const std::scoped_lock lock(registry.mutex);
    registry.reporter = std::move(reporter);
}

QString previousCopyOf(const QString& path) {
    return path + ".previous";
}

bool replaceFile(const QString& path, const QByteArray& bytes, FileAccess access, Previous previous) {
    if (path.isEmpty() || isUnreadable(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (access == FileAccess::OwnerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (previous == Previous::Kept && QFileInfo::exists(path)) {
        // A second name for the old file, taken in one step, so that the previous copy is never half written.
        const QByteArray copy = QFile::encodeName(previousCopyOf(path));
        const QByteArray linking = copy + ".tmp";
        ::unlink(linking.constData());
        if (::link(QFile::encodeName(path).constData(), linking.constData()) != 0 ||
            ::rename(linking.constData(), copy.constData()) != 0)
            ::unlink(linking.constData());
    }
    return file.commit();
}

bool scanDir(const QString& folder, bool recursive, IScanDirObserver* observer) {
    if (!observer || folder.isEmpty())
        return false;
    for (const QFileInfo& file : filesOf(folder)) {
        if (!observer->onFile(file.filePath()))
            return false;
    }
    for (const QFileInfo& child : foldersOf(folder)) {
        const QString path = child.absoluteFilePath();
        if (!observer->onDirectory(path) || (recursive && !scanDir(path, true, observer)))
            return false;
    }
    return true;
}

bool copyDir(const QString& source, bool recursive, const QString& destination, IScanDirObserver* observer) {
    if ((observer && !observer->onDirectory(source)) || !dirExists(source) || !dirExists(destination))
        return false;
    const QDir target(destination);
    for (const QFileInfo& file : filesOf(source)) {
        if ((observer && !observer->onFile(file.filePath())) ||
            !QFile::copy(file.filePath(), target.filePath(file.fileName())))
            return false;
    }
    if (!recursive)
        return true;
    for (const QFileInfo& child : foldersOf(source)) {
        const QString name = child.fileName();
        if (!target.mkdir(name) || !copyDir(child.absoluteFilePath(), true, target.filePath(name), observer))
            return false;
    }
    return true;
}

bool removeDir(const QString& folder, bool recursive) {
    // To Qt an empty path is the working folder.
    if (folder.isEmpty() || QFileInfo(QDir::cleanPath(folder)).isSymLink())
        return false;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(everyEntry, QDir::Unsorted)) {
        const QString path = entry.absoluteFilePath();
        const bool isFolder = entry.isDir() && !entry.isSymLink();
        if (isFolder && !recursive)
            continue;
        if (!(isFolder ? removeDir(path, true) && QDir().rmdir(path) : QFile::remove(path)))
            return false;
    }
    return true;
}

void removeEmptyFolders(const QString& folder, const QString& outermost) {
    if (outermost.isEmpty())
        return;
    const QString top = QDir::cleanPath(QDir(outermost).absolutePath());
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (path != top && !path.startsWith(addTrailingSlash(top)))
        return;
    // `rmdir` takes only an empty folder, so a folder that another download still uses stays.
    while (QDir().rmdir(path) && path != top)
        path = QFileInfo(path).path();
}

bool getDirSize(const QString& folder, qint64& size, bool recursive) {
    if (folder.isEmpty())
        return true;
    for (const QFileInfo& file : filesOf(folder, {}))
        size += file.size();
    if (recursive) {
        for (const QFileInfo& child : foldersOf(folder, {}))
            getDirSize(child.absoluteFilePath(), size, true);
    }
    return true;
}

} // namespace qts
