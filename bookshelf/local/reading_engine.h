/// What the library asks of the reading engine: unpacking, and the metadata of EPUB and DOCX files. Any thread may call
/// these.
#pragma once

#include <QDir>
#include <QMap>
#include <ust/zip.h>

#include <optional>

namespace bs {

/// Extracts the entries at the top level of an archive, replacing files of the same names. False when the archive
/// cannot be opened or an entry cannot be written, and, with nothing written, when its entries are damaged or unpack
/// past what a book may take (`checkZipEntries`).
bool unzipFile(const QString& zipPath, const QDir& target);

/// The names of an archive's entries, in its order; none for a file that is no archive, or whose directory is damaged.
QStringList zipEntryNames(const QString& zipPath);

/// Reads an entry to its end, which checks it against its checksum, and gives its first `headLength` bytes. Nothing
/// when the entry is missing or damaged.
std::optional<QByteArray> readZipEntry(const QString& zipPath, const QString& name, qint64 headLength = 0);

/// Reads every entry of the archive to its end as the reading engine opens a book's archive, within what a book may
/// unpack to.
ust_zip_Entries checkZipEntries(const QString& zipPath);

/// The fifteen Dublin Core values, empty where the file has none. "edition" is its format and "id" its identifier.
using MetadataMap = QMap<QString, QString>;

/// The file's own ending does not matter.
std::optional<MetadataMap> readEpubMetadata(const QString& path);
std::optional<MetadataMap> readDocxMetadata(const QString& path);

} // namespace bs
