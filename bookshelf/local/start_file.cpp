#include "local/start_file.h"

#include "local/disk.h"

#include <algorithm>

namespace bs {
namespace {

bool isNccFile(const QFileInfo& file) {
    const QString name = file.fileName().toLower();
    return name == "ncc.html" || name == "ncc.htm";
}

auto hasSuffix(QStringList suffixes) {
    return [suffixes](const QFileInfo& file) { return suffixes.contains(file.suffix(), Qt::CaseInsensitive); };
}

} // namespace

bool isFolderBook(const Content::Format& format, const QString& path) {
    return format.hasStartFile || isNccFile(QFileInfo(path));
}

QString findBookFile(const QString& folder) {
    QString playlist;
    QString document;
    for (QStringList folders{folder}; !folders.isEmpty();) {
        const QString current = folders.takeFirst();
        const QFileInfoList files = listFolder(current, QDir::Files);
        auto start = std::ranges::find_if(files, isNccFile);
        if (start == files.end())
            start = std::ranges::find_if(files, hasSuffix({"opf", "vad"}));
        if (start != files.end())
            return start->absoluteFilePath();

        const auto isPlaylist = hasSuffix({"m3u"});
        const auto isDocument = hasSuffix({"xml", "docx", "txt", "epub", "rtf"});
        for (const QFileInfo& file : files) {
            if (playlist.isEmpty() && isPlaylist(file))
                playlist = file.absoluteFilePath();
            if (isDocument(file))
                document = file.absoluteFilePath();
        }
        for (const QFileInfo& subfolder : listFolder(current, QDir::Dirs | QDir::NoSymLinks))
            folders.append(subfolder.filePath());
    }
    return playlist.isEmpty() ? document : playlist;
}

} // namespace bs
