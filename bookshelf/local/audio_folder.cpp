#include "local/audio_folder.h"

#include "core/file_name_codec.h"
#include "core/file_names.h"
#include "core/files.h"
#include "core/id3_tags.h"
#include "local/disk.h"

#include <QUrl>

#include <algorithm>
#include <map>

namespace bs::Content {
namespace {

constexpr int votingTracks = 6;

bool hasSuffix(const QFileInfo& file, const char* suffix) {
    return file.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool readMp3Tags(const QFileInfoList& tracks, Book& book) {
    struct Candidate {
        QString title;
        QString artist;
        int votes = 0;
    };
    std::map<QString, Candidate> tally;
    int votes = 0;
    for (const QFileInfo& track : tracks) {
        Candidate tag;
        const QString path = track.absoluteFilePath();
        if (!parseId3v2Tag(path, tag.title, tag.artist) && !parseId3v1Tag(path, tag.title, tag.artist))
            continue;
        ++tally.try_emplace(tag.title + tag.artist, tag).first->second.votes;
        if (++votes == votingTracks)
            break;
    }
    if (tally.empty())
        return false;
    const auto winner = std::ranges::max_element(tally, {}, [](const auto& entry) { return entry.second.votes; });
    book.title = winner->second.title;
    book.author = winner->second.artist;
    return true;
}

QString writePlaylist(const QFileInfoList& tracks, const QString& folder) {
    if (folder.isEmpty() || !qts::mkpath(folder))
        return {};
    QByteArray text;
    for (const QFileInfo& track : tracks)
        text += QFile::encodeName(QDir(track.absoluteDir().canonicalPath()).filePath(track.fileName())) + '\n';
    const QString path = qts::reserveFile(folder, tracks.first().baseName(), "m3u", "tracks");
    return !path.isEmpty() && qts::replaceFile(path, text) ? path : QString();
}

/// Some playlists write names as links, and some with the separators of another system.
QString findTrack(const QDir& folder, QString name) {
    name.replace('\\', '/');
    for (const QString& spelling : {name, QUrl::fromPercentEncoding(name.toUtf8())}) {
        const QFileInfo file(folder, spelling);
        const QString path = file.isFile() ? file.absoluteFilePath() : resolveLink(folder.path(), spelling);
        if (hasSuffix(QFileInfo(path), "mp3"))
            return QDir::cleanPath(path);
    }
    return {};
}

} // namespace

std::optional<AudioFolder> asAudioFolder(const QFileInfoList& files) {
    AudioFolder folder;
    int others = 0;
    for (const QFileInfo& file : files) {
        if (hasSuffix(file, "mp3"))
            folder.tracks.append(file);
        else if (!hasSuffix(file, "m3u"))
            ++others;
        else if (!folder.playlist)
            folder.playlist = file;
    }
    if (folder.tracks.isEmpty() || others > 1)
        return std::nullopt;
    return folder;
}

std::optional<AudioFolder> asPlaylist(const QFileInfo& file) {
    if (!hasSuffix(file, "m3u"))
        return std::nullopt;
    AudioFolder folder{.playlist = file};
    for (const auto& [track, name] : planPlaylistCopy(file.absoluteFilePath()).tracks)
        folder.tracks.append(QFileInfo(track));
    if (folder.tracks.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<Book> parseMp3Folder(const AudioFolder& folder, const QString& playlistFolder) {
    const QString playlist =
        folder.playlist ? folder.playlist->absoluteFilePath() : writePlaylist(folder.tracks, playlistFolder);
    if (playlist.isEmpty())
        return std::nullopt;

    Book book;
    if (!readMp3Tags(folder.tracks, book))
        book.title = qts::shownFileText(folder.playlist.value_or(folder.tracks.first()).baseName());
    book.addLocation({playlist, "application/x-m3u", folderSize(folder.tracks.first().absolutePath(), false)});
    book.generateId();
    return book;
}

PlaylistCopy planPlaylistCopy(const QString& playlist) {
    const QDir folder = QFileInfo(playlist).absoluteDir();
    PlaylistCopy copy;
    QHash<QString, QString> nameByTrack;
    QSet<QString> names;
    // A playlist names its tracks in the bytes of their file names.
    QStringList lines = QFile::decodeName(qts::readFile(playlist).value_or("")).remove('\r').split('\n');
    for (QString& line : lines) {
        const QString track = line.startsWith('#') ? QString() : findTrack(folder, line);
        if (track.isEmpty())
            continue;
        if (!nameByTrack.contains(track)) {
            QString name = folder.relativeFilePath(track);
            if (name.startsWith("../"))
                name = QFileInfo(track).fileName();
            while (names.contains(name) || name.startsWith('#'))
                name.prepend('_');
            names.insert(name);
            nameByTrack.insert(track, name);
            copy.tracks.append({track, name});
        }
        line = nameByTrack.value(track);
    }
    copy.text = QFile::encodeName(lines.join('\n'));
    return copy;
}

} // namespace bs::Content
