/// Whole files and folder trees. Any thread may call these. Failures leave what was done so far, and no walk goes
/// through a symbolic link to a folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <lq/book_file.h>
#include <lq/saved_files.h>

#include <functional>
#include <optional>

namespace qts {

bool mkpath(const QString& path);
bool dirExists(const QString& path);
bool fileExists(const QString& path);
/// True for a folder that holds nothing, hidden entries included.
bool isEmptyDir(const QString& path);

/// The whole file, opened as a reader's file is (below).
std::optional<QByteArray> readFile(const QString& path);

/// A reader's file, opened as every part of the program opens one: at once, refused where it is no regular file, and
/// read from what was opened as far as its size then, never by its name again.
lq::BookFile openReaderFile(const QString& path);
/// Opens `file` on such a file, which it then holds. False, with nothing opened, where the opener refused it.
bool openReaderFile(QFile& file, const QString& path);
/// The file's first `size` bytes, or all of it where it holds fewer; nothing where it could not be read.
std::optional<QByteArray> readStartOf(const QString& path, qint64 size);
/// Copies a reader's file as it was opened to a new file, which is removed again where the copy fails or where
/// `goOn`, asked before each block, says to stop.
bool copyReaderFile(const QString& source, const QString& destination, const std::function<bool()>& goOn = {});

/// What the system gave of a file of the reader's that `replaceFile` keeps.
struct SavedFile {
    std::optional<QByteArray> bytes;
    /// The system's reason when there are none (an `errno`): `ENOENT` for a file that is not there.
    int error = 0;
};

/// Reads such a file as it stands, for a reader that weighs the damage itself. One that is there but that the system
/// will not give, as on a failing disk or when it is another user's, is not damaged and may be whole tomorrow: until a
/// later read gives it, `replaceFile` writes nothing over it, nothing moves it aside, and the reporter hears of it
/// once.
SavedFile readSavedFile(const QString& path);

using KeptFile = lq::saved::Outcome;

/// Reads such a file by the program's one rule for saved files (`lq::saved::read`): `reader` is given its bytes, and
/// says whether they were whole; at damage the file is set aside, its previous good copy handed to `reader` as well,
/// and the reporter told.
KeptFile readKeptFile(const QString& path, const std::function<bool(const QByteArray& bytes)>& reader);

/// Whether the last read of `path` found it there but could not read it.
bool isUnreadable(const QString& path);

/// Told on the thread that read the file, of a saved file that could not be read as it stood (`lq::saved::Reporter`).
using FileTroubleReporter = std::function<void(const QString& path, lq::saved::Trouble trouble, int error)>;
void setFileTroubleReporter(FileTroubleReporter reporter);

enum class FileAccess { Usual, OwnerOnly };

/// Whether the file replaced stays beside the new one as `<path>.previous`, its previous good copy, for a file of the
/// reader's that a failing disk may damage and nothing could make again.
enum class Previous { Dropped, Kept };

/// Writes beside the file and renames, so that the file is either the old one or the new one. A file that could not be
/// read (`isUnreadable`) is not replaced.
bool replaceFile(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::Usual,
                 Previous previous = Previous::Dropped);

/// The previous good copy that `replaceFile` keeps of `path`.
QString previousCopyOf(const QString& path);

/// Sets a damaged file aside (`lq::saved::setAside`). Where it went, or empty when it could not be moved.
QString setAside(const QString& path, std::initializer_list<std::string_view> companions = {});

/// A false result stops the walk.
class IScanDirObserver {
public:
    virtual bool onFile(const QString& path) = 0;
    virtual bool onDirectory(const QString& path) = 0;

protected:
    ~IScanDirObserver() = default;
};

/// Reports the files, then the sub-folders, but not the folder itself.
bool scanDir(const QString& folder, bool recursive, IScanDirObserver* observer);

/// Copies the contents of `source` into the existing folder `destination`, overwriting nothing. The observer sees the
/// source, each sub-folder and each file before it is copied.
bool copyDir(const QString& source, bool recursive, const QString& destination, IScanDirObserver* observer = nullptr);

/// Empties the folder, which itself stays. An empty path is refused.
bool removeDir(const QString& folder, bool recursive);

/// Removes `folder` and the folders that hold it, up to and with `outermost`, as long as each is empty. Nothing when
/// `outermost` is empty or does not hold `folder`.
void removeEmptyFolders(const QString& folder, const QString& outermost);

/// Adds the sizes of the files that are not hidden to `size`.
bool getDirSize(const QString& folder, qint64& size, bool recursive);

} // namespace qts
