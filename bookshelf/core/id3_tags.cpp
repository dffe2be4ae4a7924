#include "core/id3_tags.h"

#include "core/files.h"

#include <QFile>
#include <QTextCodec>
#include <QtEndian>

namespace bs {

namespace {

/// Of the tag and of each frame.
constexpr int headerBytes = 10;
constexpr qint64 maxTagBytes = 1024 * 1024;
/// Unsynchronisation, extended header and experimental.
constexpr int unsupportedFlags = 0xE0;

enum TextEncoding : char { Latin1, Utf16WithMark };

QByteArray readVersion2Body(const QString& path) {
    QFile file;
    if (!qts::openReaderFile(file, path))
        return {};
    const QByteArray header = file.read(headerBytes);
    if (header.size() < headerBytes || !header.startsWith(QByteArray("ID3\3\0", 5)) ||
        (header.at(5) & unsupportedFlags))
        return {};
    qint64 size = 0;
    for (const char sevenBits : header.right(4))
        size = (size << 7) + static_cast<unsigned char>(sevenBits);
    return size > maxTagBytes ? QByteArray() : file.read(size);
}

} // namespace

void parseId3v2Text(const QByteArray& content, QString& target) {
    const QByteArray text = content.mid(1);
    if (content.isEmpty() || content.at(0) == Latin1) {
        target = QString::fromLatin1(text.constData());
    } else if (content.at(0) == Utf16WithMark) {
        const QTextCodec* codec = QTextCodec::codecForName(text.startsWith("\xFE\xFF") ? "UTF-16BE" : "UTF-16LE");
        target = codec->toUnicode(text.left(text.size() / 2 * 2)).section(QChar::Null, 0, 0);
    }
}

bool parseId3v2Tag(const QString& path, QString& title, QString& artist) {
    const QByteArray body = readVersion2Body(path);
    bool hasTitle = false;
    bool hasArtist = false;
    for (int position = 0; body.size() - position >= headerBytes && !(hasTitle && hasArtist);) {
        const QByteArray id = body.mid(position, 4);
        const auto size = qFromBigEndian<qint32>(body.constData() + position + 4);
        position += headerBytes;
        if (size < 0 || size > body.size() - position || id.at(0) == 0)
            break;
        const QByteArray content = body.mid(position, size);
        position += size;

        if (id == "TPE1") {
            parseId3v2Text(content, artist);
            hasArtist = true;
        } else if (id == "TIT2" && !hasTitle) {
            parseId3v2Text(content, title);
            hasTitle = true;
        } else if (id == "TALB") {
            QString album;
            parseId3v2Text(content, album);
            if (!album.isEmpty()) {
                title = album;
                hasTitle = true;
            }
        }
    }
    return hasTitle || hasArtist;
}

bool parseId3v1Tag(const QString& path, QString& title, QString& artist) {
    constexpr int tagBytes = 128;
    constexpr int fieldBytes = 30;
    enum FieldOffset { Title = 3, Artist = 33, Album = 63 };

    QFile file;
    if (!qts::openReaderFile(file, path) || file.size() <= tagBytes || !file.seek(file.size() - tagBytes))
        return false;
    const QByteArray tag = file.read(tagBytes);
    if (tag.size() != tagBytes || !tag.startsWith("TAG"))
        return false;
    const auto field = [&](FieldOffset offset) { return QString::fromLatin1(tag.mid(offset, fieldBytes).constData()); };
    title = field(Album).isEmpty() ? field(Title) : field(Album);
    artist = field(Artist);
    return true;
}

} // namespace bs
