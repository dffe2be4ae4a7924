/// Reads a book's title and author from the tags of an MP3 file; the album counts as the title. The texts are only
/// overwritten with what is found. Any thread may call these.
#pragma once

#include <QByteArray>
#include <QString>

namespace bs {

/// True when an ID3 version 2.3 tag holds a title or an artist.
bool parseId3v2Tag(const QString& path, QString& title, QString& artist);

/// True when the file ends in a version 1 tag.
bool parseId3v1Tag(const QString& path, QString& title, QString& artist);

/// Decodes the content of a text frame. An unknown encoding leaves `target` as it is.
void parseId3v2Text(const QByteArray& content, QString& target);

} // namespace bs
