/// Turns a reader's folders into the books that they hold. Any thread may call it.
#pragma once

#include "core/content.h"

namespace bs::Content {

/// The books in a file, or in a folder and `depth` levels below it, in order of name. What cannot be read gives no
/// book. It writes nothing but the playlists that MP3 folders lack, in `playlistFolder`.
QList<Book> scanFolder(const QString& path, unsigned depth, const QString& playlistFolder);

} // namespace bs::Content
