/// A folder of MP3 files is one audio book, opened through a playlist. Any thread may call these.
#pragma once

#include "core/content.h"

#include <QFileInfo>

#include <optional>

namespace bs::Content {

struct AudioFolder {
    QFileInfoList tracks;
    std::optional<QFileInfo> playlist;
};

/// Nothing unless the files are MP3 files and playlists, with at most one other among them.
std::optional<AudioFolder> asAudioFolder(const QFileInfoList& files);

/// A playlist on its own, as a reader hands one over: its book is the tracks that it lists. Nothing when it is no
/// playlist or lists no track that is there.
std::optional<AudioFolder> asPlaylist(const QFileInfo& file);

/// Takes title and author from the tags of most tracks. A folder without a playlist gets one in `playlistFolder`, and
/// gives nothing when that is empty or cannot be written.
std::optional<Book> parseMp3Folder(const AudioFolder& folder, const QString& playlistFolder);

/// The playlist as it will stand in a folder of its own, and the tracks to copy there.
struct PlaylistCopy {
    QByteArray text;
    QVector<QPair<QString, QString>> tracks; ///< Where each is now, and its path relative to the new playlist.
};

/// Every track keeps its number, since reading positions depend on it.
PlaylistCopy planPlaylistCopy(const QString& playlist);

} // namespace bs::Content
