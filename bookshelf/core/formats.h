/// What the engine knows about each content type. Any thread may ask.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace bs::Content {

struct Format {
    enum Kind { UnknownKind = -1, TextOnly = 1, AudioOnly, TextAndAudio, BrailleOrLink };
    enum Family { PlainText, Html, Epub, Daisy202, Daisy3, Nimas, WordProcessor, Other };

    QString mimeType;
    /// Without its dot; may be empty.
    QString extension;
    Kind kind = UnknownKind;
    Family family = PlainText;
    /// The book is a folder, opened through the file with this name ("ncc.html") or extension (".opf").
    bool hasStartFile = false;
    QString startFile;
    /// The content is a zip archive that is unpacked to this type.
    bool isArchive = false;
    QString archiveContentType;
    /// The content is a streamed package that is played as this type.
    bool isStreamed = false;
    QString streamContentType;
};

const QList<Format>& getFormats();

/// The first row for the type, compared exactly after its ";" parameters are split off. `charset` receives that
/// parameter, or nothing, whether or not a row is found.
std::optional<Format> getFormat(const QString& contentType, QString* charset = nullptr);

} // namespace bs::Content

namespace qts {

/// With its dot: ".html", ".epub", ".txt" or ".book".
QString extensionForContentType(const QString& contentType);

/// For an extension without its dot, in any case; "application/octet-stream" when it is unknown.
QString mimeTypeForExtension(const QString& extension);
/// The same, as text that lasts as long as the program.
const char* mimeTypeTextForExtension(const QString& extension);

} // namespace qts
