#include "local/folder_scan.h"

#include "core/formats.h"
#include "local/audio_folder.h"
#include "local/daisy_metadata.h"
#include "local/disk.h"
#include "local/file_metadata.h"

namespace bs::Content {
namespace {

QList<Book> listOf(const std::optional<Book>& book) {
    return book ? QList<Book>{*book} : QList<Book>{};
}

/// Nothing when the files are not those of a DAISY book or disc.
std::optional<QList<Book>> readDaisyFolder(const QFileInfoList& files) {
    struct Rule {
        const char* pattern;
        QList<Book> (*read)(const QFileInfo&);
    };
    static constexpr Rule rules[] = {
        {"ncc.html", [](const QFileInfo& file) { return listOf(parseNcc(file.absoluteFilePath())); }},
        {".opf", [](const QFileInfo& file) { return listOf(parseOpf(file.absoluteFilePath())); }},
        {"discinfo.html", parseDiscInfo},
        {"distinfo.html", parseDistInfo},
    };
    for (const Rule& rule : rules) {
        const QLatin1String pattern(rule.pattern);
        for (const QFileInfo& file : files) {
            const QString name = file.fileName().toLower();
            if (pattern.startsWith('.') ? name.endsWith(pattern) : name == pattern)
                return rule.read(file);
        }
    }
    return std::nullopt;
}

std::optional<Book> readSingleFile(const QFileInfo& file) {
    const QString mimeType = qts::mimeTypeForExtension(file.suffix());
    if (mimeType == "application/epub+zip" || mimeType == "application/ebrl+zip")
        return parseEpub(file, mimeType == "application/ebrl+zip");
    if (mimeType == "text/html" || mimeType == "application/x-chm" || mimeType == "application/pdf")
        return parseSingleFile(file, mimeType);
    if (mimeType == "text/plain")
        return parseTextFile(file, mimeType);
    if (mimeType == "application/x-quorvinrecentformat")
        return parseRecentFormat(file);
    // Of all XML files, only DAISY texts are books.
    if (mimeType == "application/xml")
        return parseDtbook(file);
    if (const auto format = getFormat(mimeType); format && format->family == Format::WordProcessor)
        return parseDocx(file);
    return std::nullopt;
}

} // namespace

QList<Book> scanFolder(const QString& path, unsigned depth, const QString& playlistFolder) {
    const QFileInfo start(path);
    const QFileInfoList files = start.isFile() ? QFileInfoList{start} : listFolder(path, QDir::Files);
    if (const auto daisyBooks = readDaisyFolder(files))
        return *daisyBooks;

    QList<Book> books;
    std::optional<AudioFolder> audio = start.isFile() ? asPlaylist(start) : std::nullopt;
    if (!audio)
        audio = asAudioFolder(files);
    if (audio) {
        books += listOf(parseMp3Folder(*audio, playlistFolder));
        if (audio->playlist)
            return books;
    }
    for (const QFileInfo& file : files)
        books += listOf(readSingleFile(file));
    if (depth > 0) {
        for (const QFileInfo& folder : listFolder(path, QDir::Dirs))
            books += scanFolder(folder.filePath(), depth - 1, playlistFolder);
    }
    return books;
}

} // namespace bs::Content
