#include "core/files.h"

#include "core/file_names.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <limits>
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

std::filesystem::path pathOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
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
    if (path.isEmpty())
        return std::nullopt;
    std::optional<std::string> bytes = openReaderFile(path).readWhole().bytes;
    if (!bytes || bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return QByteArray(bytes->data(), static_cast<int>(bytes->size()));
}

lq::BookFile openReaderFile(const QString& path) {
    return lq::BookFile::open(pathOf(path));
}

bool openReaderFile(QFile& file, const QString& path) {
    lq::BookFile opened = openReaderFile(path);
    if (!opened.isOpen() || !file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    opened.release();
    return true;
}

std::optional<QByteArray> readStartOf(const QString& path, qint64 size) {
    const lq::BookFile file = openReaderFile(path);
    if (!file.isOpen())
        return std::nullopt;
    QByteArray start(static_cast<int>(std::min<std::uintmax_t>(file.size(), static_cast<std::uintmax_t>(size))), '\0');
    const ssize_t read = ::pread(file.descriptor(), start.data(), static_cast<std::size_t>(start.size()), 0);
    if (read < 0)
        return std::nullopt;
    start.truncate(static_cast<int>(read));
    return start;
}

bool copyReaderFile(const QString& source, const QString& destination, const std::function<bool()>& goOn) {
    const lq::BookFile file = openReaderFile(source);
    QFile copy(destination);
    if (!file.isOpen() || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool copied = file.readThrough([&](std::string_view block) {
        return (!goOn || goOn()) &&
               copy.write(block.data(), static_cast<qint64>(block.size())) == static_cast<qint64>(block.size());
    });
    if (copied && copy.flush())
        return true;
    copy.remove();
    return false;
}

SavedFile readSavedFile(const QString& path) {
    if (path.isEmpty())
        return {std::nullopt, ENOENT};
    std::optional<QByteArray> bytes;
    const lq::saved::Outcome outcome = lq::saved::read(pathOf(path), [&](std::string_view read) {
        if (!bytes)
            bytes = QByteArray(read.data(), static_cast<int>(read.size()));
        return true;
    });
    if (outcome == lq::saved::Outcome::Read)
        return {std::move(bytes), 0};
    int error = ENOENT;
    lq::saved::isUnreadable(pathOf(path), &error);
    return {std::nullopt, error};
}

KeptFile readKeptFile(const QString& path, const std::function<bool(const QByteArray& bytes)>& reader) {
    if (path.isEmpty())
        return KeptFile::Missing;
    return lq::saved::read(pathOf(path), [&](std::string_view bytes) {
        return reader(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
    });
}

bool isUnreadable(const QString& path) {
    return !path.isEmpty() && lq::saved::isUnreadable(pathOf(path));
}

void setFileTroubleReporter(FileTroubleReporter reporter) {
    if (!reporter)
        return lq::saved::setReporter(nullptr);
    lq::saved::setReporter(
        [reporter = std::move(reporter)](const std::filesystem::path& file, lq::saved::Trouble trouble, int error) {
            reporter(QFile::decodeName(QByteArray::fromStdString(file.string())), trouble, error);
        });
}

QString previousCopyOf(const QString& path) {
    return QFile::decodeName(QByteArray::fromStdString(lq::saved::previousOf(pathOf(path)).string()));
}

bool replaceFile(const QString& path, const QByteArray& bytes, FileAccess access, Previous previous) {
    return !path.isEmpty() && lq::saved::replace(pathOf(path), std::string_view(bytes.constData(), bytes.size()),
                                                 {.keepPrevious = previous == Previous::Kept,
                                                  .durable = true,
                                                  .ownerOnly = access == FileAccess::OwnerOnly});
}

QString setAside(const QString& path, std::initializer_list<std::string_view> companions) {
    const std::optional<std::filesystem::path> aside = lq::saved::setAside(pathOf(path), companions);
    return aside ? QFile::decodeName(QByteArray::fromStdString(aside->string())) : QString();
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
            !copyReaderFile(file.filePath(), target.filePath(file.fileName())))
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
