#include "local/reading_engine.h"

#include <ust/meta.h>
#include <ust/stream.h>
#include <ust/zip.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace bs {
namespace {

constexpr std::pair<const char*, ust_meta_DublinCoreElements> metadataKeys[] = {
    {"title", DC_Title},         {"creator", DC_Creator},   {"edition", DC_Format},
    {"id", DC_Identifier},       {"language", DC_Language}, {"contributor", DC_Contributor},
    {"coverage", DC_Coverage},   {"date", DC_Date},         {"description", DC_Description},
    {"publisher", DC_Publisher}, {"relation", DC_Relation}, {"rights", DC_Rights},
    {"source", DC_Source},       {"subject", DC_Subject},   {"type", DC_Type},
};

/// Owns a stream handle of the reading engine.
class Stream {
public:
    explicit Stream(int handle) : handle_(handle) {}
    ~Stream() { ust_stream_destroyStream(handle_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    operator int() const { return handle_; }

private:
    int handle_;
};

/// The reading engine takes a path in the bytes that name it on the disk.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool extract(const Stream& archive, const QByteArray& name, const QString& path) {
    const Stream entry(ust_zip_getFile(archive, name.constData()));
    const Stream output(ust_stream_newWriteFileStream(native(path).constData()));
    return ust_stream_copyTo(entry, output) != 0;
}

/// The engine chooses its loader by the ending of the name, and reads from the stream.
std::optional<MetadataMap> readMetadata(const QString& path, const QString& ending) {
    const Stream file(ust_stream_loadFileStream(native(path).constData()));
    ust_meta_lock();
    const auto release = qScopeGuard([] {
        ust_meta_free();
        ust_meta_unlock();
    });
    const QString name = path.endsWith(ending) ? path : path + ending;
    if (!ust_meta_open(file, native(name).constData(), "application/epub+zip", 0))
        return std::nullopt;

    MetadataMap metadata;
    for (const auto& [key, element] : metadataKeys)
        metadata.insert(key, QString::fromUtf8(ust_meta_getDublinCoreMetaData(element)));
    return metadata;
}

} // namespace

bool unzipFile(const QString& zipPath, const QDir& target) {
    // A few megabytes may unpack to gigabytes, which would fill the disk.
    if (checkZipEntries(zipPath) != zipEntries_whole)
        return false;
    const Stream file(ust_stream_loadFileStream(native(zipPath).constData()));
    const Stream archive(ust_zip_open(file));
    const int count = ust_zip_fileCount(archive);
    bool extractedAll = count > 0;
    for (int index = 0; index < count; ++index) {
        const QByteArray name = ust_zip_fileName(archive, index);
        if (!name.contains('/'))
            extractedAll &= extract(archive, name, target.absoluteFilePath(QFile::decodeName(name)));
    }
    return extractedAll;
}

QStringList zipEntryNames(const QString& zipPath) {
    const Stream file(ust_stream_loadFileStream(native(zipPath).constData()));
    const Stream archive(ust_zip_open(file));
    QStringList names;
    for (int index = 0, count = ust_zip_fileCount(archive); index < count; ++index)
        names.append(QString::fromUtf8(ust_zip_fileName(archive, index)));
    return names;
}

std::optional<QByteArray> readZipEntry(const QString& zipPath, const QString& name, qint64 headLength) {
    QTemporaryFile copy;
    if (!copy.open())
        return std::nullopt;
    const Stream file(ust_stream_loadFileStream(native(zipPath).constData()));
    const Stream archive(ust_zip_open(file));
    if (!extract(archive, name.toUtf8(), copy.fileName()))
        return std::nullopt;
    return copy.read(headLength);
}

ust_zip_Entries checkZipEntries(const QString& zipPath) {
    const Stream file(ust_stream_loadFileStream(native(zipPath).constData()));
    const Stream archive(ust_zip_open(file));
    return ust_zip_checkEntries(archive, static_cast<uint64_t>(QFileInfo(zipPath).size()));
}

std::optional<MetadataMap> readEpubMetadata(const QString& path) {
    return readMetadata(path, ".epub");
}

std::optional<MetadataMap> readDocxMetadata(const QString& path) {
    return readMetadata(path, ".docx");
}

} // namespace bs
