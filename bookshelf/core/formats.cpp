#include "core/formats.h"

#include <QStringList>

namespace bs::Content {

namespace {

using enum Format::Kind;
using enum Format::Family;

Format folder(const char* type, const char* extension, Format::Kind kind, Format::Family family, const char* start) {
    return {.mimeType = type,
            .extension = extension,
            .kind = kind,
            .family = family,
            .hasStartFile = true,
            .startFile = start};
}

Format archive(const char* type, const char* extension, Format::Kind kind, Format::Family family, const char* inner) {
    return {.mimeType = type,
            .extension = extension,
            .kind = kind,
            .family = family,
            .isArchive = true,
            .archiveContentType = inner};
}

Format streamed(const char* type, const char* extension, Format::Kind kind, Format::Family family, const char* played) {
    return {.mimeType = type,
            .extension = extension,
            .kind = kind,
            .family = family,
            .isStreamed = true,
            .streamContentType = played};
}

QString charsetOf(const QStringList& pieces) {
    const QLatin1String key("charset=");
    QString charset;
    for (const QString& piece : pieces) {
        const int position = piece.indexOf(key);
        if (position >= 0)
            charset = piece.contains('"') ? piece.section('"', 1, 1) : piece.mid(position + key.size()).trimmed();
    }
    return charset;
}

} // namespace

const QList<Format>& getFormats() {
    static const QList<Format> formats = {
        {"application/epub+zip", "epub", TextOnly, Epub},
        {"Epub", "epub", TextOnly, Epub},
        {"EPUB", "epub", TextOnly, Epub},
        {"application/epub3+zip", "epub", TextAndAudio, Epub},
        {"application/epub3TextOnly+zip", "epub", TextOnly, Epub},
        {"application/epub3AudioOnly+zip", "epub", AudioOnly, Epub},
        folder("application/epub+dodp", "epub", TextAndAudio, Epub, ".opf"),
        folder("application/epub+dodp+audio", "epub", TextAndAudio, Epub, ".opf"),
        streamed("application/epub+dodp+vuv", "vuv", TextAndAudio, Epub, "application/epub+dodp"),
        streamed("application/epub+dodp+audio+vuv", "vuv", TextAndAudio, Epub, "application/epub+dodp+audio"),
        {"application/epub+zip+zip", "zip", TextOnly, Epub},
        {"application/epub3+zip+zip", "zip", TextAndAudio, Epub},
        {"application/pdf+zip", "zip", TextOnly, Other},
        folder("application/x-daisy202", "", TextAndAudio, Daisy202, "ncc.html"),
        {"application/x-daisy202+zip", "zip", TextAndAudio, Daisy202},
        folder("application/x-daisy202TextAndAudio", "", TextAndAudio, Daisy202, "ncc.html"),
        {"application/x-daisy202TextAndAudio+zip", "zip", TextAndAudio, Daisy202},
        {"application/x-dtb+zip", "zip", TextAndAudio, Daisy202},
        folder("application/x-daisy202TextOnly", "", TextOnly, Daisy202, "ncc.html"),
        {"application/x-daisy202TextOnly+zip", "zip", TextOnly, Daisy202},
        folder("application/x-daisy202AudioOnly", "", AudioOnly, Daisy202, "ncc.html"),
        {"application/x-daisy202AudioOnly+zip", "zip", AudioOnly, Daisy202},
        streamed("application/x-daisy202+vuv", "vuv", TextAndAudio, Daisy202, "application/x-daisy202"),
        streamed("application/x-daisy202TextAndAudio+vuv", "vuv", TextAndAudio, Daisy202,
                 "application/x-daisy202TextAndAudio"),
        streamed("application/x-daisy202TextOnly+vuv", "vuv", TextOnly, Daisy202, "application/x-daisy202TextOnly"),
        streamed("application/x-daisy202AudioOnly+vuv", "vuv", AudioOnly, Daisy202, "application/x-daisy202AudioOnly"),
        folder("application/x-daisy3", "", TextAndAudio, Daisy3, ".opf"),
        folder("application/x-daisy3-dtbook", "", TextOnly, Daisy3, ".xml"),
        // A DAISY text that stands alone, added as the one file that it is.
        {"application/x-dtbook+xml", "xml", TextOnly, Daisy3},
        {"application/x-daisy3+zip", "zip", TextAndAudio, Daisy3},
        folder("application/x-daisy3TextAndAudio", "", TextAndAudio, Daisy3, ".opf"),
        {"application/x-daisy3TextAndAudio+zip", "zip", TextAndAudio, Daisy3},
        folder("application/x-daisy3TextOnly", "", TextOnly, Daisy3, ".opf"),
        {"application/x-daisy3TextOnly+zip", "zip", TextOnly, Daisy3},
        folder("application/x-daisy3AudioOnly", "", AudioOnly, Daisy3, ".opf"),
        {"application/x-daisy3AudioOnly+zip", "zip", AudioOnly, Daisy3},
        folder("application/nimas", "", TextAndAudio, Nimas, ".opf"),
        archive("application/nimas+zip", "zip", TextAndAudio, Nimas, "application/nimas"),
        {"text/html", "html", TextOnly, Html},
        {"text/html", "htm", TextOnly, Html},
        archive("text/html+zip", "zip", TextOnly, Html, "text/html"),
        {"text/plain", "txt", TextOnly, PlainText},
        {"text/plain+zip", "zip", TextOnly, PlainText},
        {"text/rtf", "rtf", TextOnly, PlainText},
        archive("text/rtf+zip", "zip", TextOnly, PlainText, "text/rtf"),
        {"application/kdd+zip", "zip", TextOnly, PlainText},
        {"application/uici", "uici", TextOnly, PlainText},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", TextOnly, WordProcessor},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document+zip", "zip", TextOnly, WordProcessor},
        {"application/msword", "doc", TextOnly, WordProcessor},
        {"application/msword+zip", "zip", TextOnly, WordProcessor},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx", TextOnly, Other},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx", TextOnly, Other},
        folder("application/vad", "", TextOnly, Other, ".vad"),
        streamed("application/vad+vuv", "vuv", TextOnly, Other, "application/vad"),
        {"application/pdf", "pdf", TextOnly, Other},
        {"application/x-brf", "brf", BrailleOrLink, Other},
        {"application/ebrl+zip", "ebrl", BrailleOrLink, Other},
        {"application/x-chm", "chm", TextOnly, Other},
        {"audio/mpeg", "mp3", AudioOnly, Other},
        {"application/x-mobipocket-ebook", "mobi", TextOnly, Other},
        folder("application/mpegurl", "", AudioOnly, Other, ".m3u"),
        folder("application/x-m3u", "", AudioOnly, Other, ".m3u"),
        folder("application/mp3+nnels", "", AudioOnly, Other, ".m3u"),
        {"application/mp3+zip", "zip", AudioOnly, Other},
        {"application/hyperlink", "", BrailleOrLink, Other},
        {"application/vnd.google-apps.document", "docx", TextOnly, WordProcessor},
        {"application/vnd.google-apps.presentation", "pptx", TextOnly, Other},
        {"application/vnd.google-apps.spreadsheet", "xlsx", TextOnly, Other},
        {"application/vnd.google-apps.drawing", "jpg", TextOnly, Other},
    };
    return formats;
}

std::optional<Format> getFormat(const QString& contentType, QString* charset) {
    const QStringList pieces = contentType.split(';', Qt::SkipEmptyParts);
    if (charset)
        *charset = charsetOf(pieces);
    const QString type = pieces.value(0);
    for (const Format& format : getFormats()) {
        if (format.mimeType == type)
            return format;
    }
    return std::nullopt;
}

} // namespace bs::Content

namespace qts {

QString extensionForContentType(const QString& contentType) {
    constexpr std::pair<const char*, const char*> rows[] = {
        {"text/html", ".html"}, {"epub", ".epub"}, {"Epub", ".epub"}, {"text/plain", ".txt"}};
    for (const auto& [marker, extension] : rows) {
        if (contentType.contains(QLatin1String(marker)))
            return extension;
    }
    return ".book";
}

QString mimeTypeForExtension(const QString& extension) {
    return mimeTypeTextForExtension(extension);
}

const char* mimeTypeTextForExtension(const QString& extension) {
    constexpr std::pair<const char*, const char*> rows[] = {
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"html", "text/html"},
        {"htm", "text/html"},
        // Read as HTML is.
        {"xhtml", "text/html"},
        {"xht", "text/html"},
        {"epub", "application/epub+zip"},
        {"txt", "text/plain"},
        {"chm", "application/x-chm"},
        {"pdf", "application/pdf"},
        {"ebrl", "application/ebrl+zip"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"svg", "image/svg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"xml", "application/xml"},
        {"dtd", "application/xml-dtd"},
        {"ent", "text/plain"},
        {"smil", "application/smil"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"qrf", "application/x-quorvinrecentformat"},
        {"zid", "application/x-quorvinrecentformat"},
    };
    for (const auto& [known, type] : rows) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return type;
    }
    return "application/octet-stream";
}

} // namespace qts
