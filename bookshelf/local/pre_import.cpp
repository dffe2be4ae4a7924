#include "local/pre_import.h"

#include "core/file_names.h"
#include "local/disk.h"
#include "local/folder_scan.h"
#include "local/start_file.h"

namespace bs {
namespace {

using Content::Book;
using Content::Format;

void addAlias(Book& book, const QString& name, const QString& value) {
    if (book.metaValue("X-" + name) != value)
        book.addMetaNvp("X-" + name, value);
}

QString libraryNameOf(const Book& book) {
    return qts::toSafeFileName(book.author + " - " + book.title).remove('.');
}

std::optional<MovedBook> importFolder(const ImportParam& param, const Format& format, const QDir& library,
                                      const QSet<QString>& claimed) {
    const QFileInfo source(param.sourcePath);
    const QDir folder = source.absoluteDir();
    const bool isStartFile = source.isFile() && source.fileName().endsWith(format.startFile, Qt::CaseInsensitive);
    const QString startFile = isStartFile ? source.absoluteFilePath() : findBookFile(folder.path());
    if (startFile.isEmpty() || isSameOrInside(library.path(), folder.path()))
        return std::nullopt;

    const QString target = moveFolderTo(folder.path(), library.filePath(libraryNameOf(param.book)), claimed);
    if (target.isEmpty())
        return std::nullopt;
    const QFileInfo moved(QDir(target), folder.relativeFilePath(startFile));
    return MovedBook{param.book, {moved.filePath(), format.mimeType, folderSize(moved.path())}, target};
}

std::optional<MovedBook> importFile(const ImportParam& param, const Format& format, const QDir& library,
                                    const QSet<QString>& claimed) {
    const QString extension = format.extension.isEmpty() ? QString() : '.' + format.extension;
    const QString target =
        moveFileInto(param.sourcePath, library.path(), libraryNameOf(param.book), extension, claimed);
    if (target.isEmpty())
        return std::nullopt;
    return MovedBook{param.book, {target, format.mimeType, QFileInfo(target).size()}, target};
}

/// NNELS's audio type stands for a folder with a playlist, but the service delivers the tracks in an archive.
QString storedTypeOf(const ImportParam& param) {
    const bool isZippedAudio = param.mimeType == "application/mp3+nnels" && param.sourcePath.endsWith(".zip");
    return isZippedAudio ? "application/mp3+zip" : param.mimeType;
}

void mergeScannedMeta(MovedBook& moved) {
    // No playlist folder: an audio book has no pairs to add, and the scan must write nothing.
    const QList<Book> scanned = Content::scanFolder(moved.location.url, 1, {});
    if (scanned.size() != 1)
        return;
    for (const Content::MetaNvp& pair : scanned.first().metaNvp) {
        moved.book.metaNvp.append(pair);
        addDcMetaAlias(moved.book, pair);
        addDaisyMetaAlias(moved.book, pair);
    }
}

} // namespace

std::optional<MovedBook> preImport(const ImportParam& param, const QString& libraryFolder,
                                   const QSet<QString>& claimed) {
    const auto format = Content::getFormat(storedTypeOf(param));
    if (!format || param.sourcePath.isEmpty() || libraryFolder.isEmpty())
        return std::nullopt;
    const bool isFolder = param.isWithItsFolder || isFolderBook(*format, param.sourcePath);
    auto moved = isFolder ? importFolder(param, *format, libraryFolder, claimed)
                          : importFile(param, *format, libraryFolder, claimed);
    if (moved)
        mergeScannedMeta(*moved);
    return moved;
}

void addDcMetaAlias(Book& book, const Content::MetaNvp& pair) {
    const QLatin1String prefix("dc:");
    const QString name = pair.first.mid(prefix.size()).toCaseFolded();
    if (pair.first.startsWith(prefix) && name != "description" && name != "format")
        addAlias(book, name.left(1).toUpper() + name.mid(1), pair.second);
}

void addDaisyMetaAlias(Book& book, const Content::MetaNvp& pair) {
    static const QStringList aliased =
        QStringLiteral("uid revisionDescription publisher date identifier language totalTime creator subject source "
                       "isbn sourceDate sourceEdition sourcePublisher sourceRights sourceTitle narrator producer "
                       "producerDate revision revisionDate tocItems maxPageNormal")
            .split(' ');
    const QString prefix = pair.first.section(':', 0, 0);
    const QString name = pair.first.section(':', 1);
    if ((prefix == "ncc" || prefix == "dtb") && aliased.contains(name, Qt::CaseInsensitive))
        addAlias(book, name, pair.second);
}

} // namespace bs
