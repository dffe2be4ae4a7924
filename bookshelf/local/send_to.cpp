#include "local/send_to.h"

#include "core/files.h"
#include "local/daisy_metadata.h"
#include "local/html_pictures.h"

#include <QDir>

namespace bs::SendTo {

QList<Drive>& drives() {
    static QList<Drive> known;
    return known;
}

CopyBookResult copyBook(const QString& bookPath, const QString& targetDir, const Content::Format& format) {
    const QFileInfo book(bookPath);
    if (!book.isFile())
        return Failed;
    if (format.hasStartFile && format.mimeType == "application/x-fernhold")
        return convertDaisy202ToFernhold(book.absolutePath(), targetDir) ? Ok : Failed;

    const QString target =
        QDir(targetDir).filePath(format.hasStartFile ? book.absoluteDir().dirName() : book.fileName());
    if (QFileInfo::exists(target))
        return TargetExists;
    const bool copied = format.hasStartFile ? QDir().mkdir(target) && qts::copyDir(book.absolutePath(), true, target)
                                            : QFile::copy(book.absoluteFilePath(), target);
    if (!copied || !showsFilesOfItsFolder(format))
        return copied ? Ok : Failed;
    // A markup file's pictures stand beside it there as they do here; one that the drive has already stays.
    for (const QString& picture : picturesOfHtmlFile(book.filePath())) {
        const QFileInfo destination(QDir(targetDir), picture);
        if (!destination.exists() &&
            !(QDir().mkpath(destination.path()) && QFile::copy(book.dir().filePath(picture), destination.filePath())))
            return Failed;
    }
    return Ok;
}

bool convertDaisy202ToFernhold(const QString& sourceDir, const QString& targetDir) {
    constexpr int digits = 3;
    const QStringList audio = Content::listDaisy202Audio(sourceDir);
    int number = 0;
    int written = 0;
    for (const QString& file : audio) {
        const QString name = QString::number(++number).rightJustified(digits, '0') + ".mp3";
        if (!file.isEmpty() && QFile::copy(file, QDir(targetDir).filePath(name)))
            ++written;
    }
    return written > 0 && written == audio.size();
}

} // namespace bs::SendTo
