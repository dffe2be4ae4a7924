#include "local/book_check.h"

#include "core/files.h"
#include "core/formats.h"
#include "local/reading_engine.h"
#include "local/start_file.h"

#include <QFile>
#include <QFileInfo>

namespace bs {
namespace {

using Content::Format;

constexpr char damaged[] = "The downloaded book is damaged and cannot be opened. Please download it again.";
constexpr char tooLarge[] = "The downloaded book unpacks to more than a book can take, and cannot be opened.";
constexpr char tooMany[] = "The downloaded book holds more files than any book has, and cannot be opened.";

/// Where in its first kilobyte a PDF reader looks for the header.
constexpr qint64 pdfHeaderWindow = 1024;
/// An EPUB names its own type in its first entry.
constexpr char epubTypeFile[] = "mimetype";
constexpr char epubType[] = "application/epub+zip";
constexpr char officeContentTypes[] = "[Content_Types].xml";

bool isOfficeDocument(const Format& format) {
    return format.extension == "docx" || format.extension == "pptx" || format.extension == "xlsx";
}

bool isZipped(const Format& format) {
    return format.extension == "epub" || isOfficeDocument(format) || format.mimeType.endsWith("+zip");
}

/// The first entry whose name ends in one of the endings, ignoring case; empty when there is none.
QString endingIn(const QStringList& names, const QStringList& endings) {
    for (const QString& name : names) {
        for (const QString& ending : endings) {
            if (name.endsWith(ending, Qt::CaseInsensitive))
                return name;
        }
    }
    return {};
}

/// The endings of the entry through which the reading engine opens what an archive of this format holds; none when
/// any entry will do.
QStringList firstFileEndings(const Format& format) {
    switch (format.family) {
    case Format::Daisy202:
        return {"ncc.html", "ncc.htm"};
    case Format::Daisy3:
    case Format::Nimas:
        return {".opf"};
    case Format::Html:
        return {".html", ".htm", ".xhtml"};
    default:
        break;
    }
    if (format.mimeType == "application/mp3+zip")
        return {".mp3"};
    // A zip of another type, such as "application/pdf+zip", holds a file of that type.
    const auto inner = Content::getFormat(format.mimeType.chopped(qstrlen("+zip")));
    return inner && !inner->extension.isEmpty() ? QStringList{'.' + inner->extension} : QStringList();
}

/// The entry that the format is opened through, named as the reading engine looks it up; empty when the archive's
/// directory is damaged or no entry will do.
QString firstFileOf(const Format& format, const QStringList& names) {
    if (format.extension == "epub")
        return epubTypeFile;
    if (isOfficeDocument(format))
        return officeContentTypes;
    const QStringList endings = firstFileEndings(format);
    return endings.isEmpty() ? names.value(0) : endingIn(names, endings);
}

bool holdsItsFirstFile(const QString& path, const Format& format) {
    const QString first = firstFileOf(format, zipEntryNames(path));
    if (first.isEmpty())
        return false;
    const auto head = readZipEntry(path, first, qstrlen(epubType));
    return head && (first != epubTypeFile || head->startsWith(epubType));
}

QString damageOfArchive(const QString& path, const Format& format) {
    // The entries are read within what a book may take, writing nothing, before the first is unpacked to be looked
    // at: a few megabytes may unpack to gigabytes.
    switch (checkZipEntries(path)) {
    case zipEntries_whole:
        return holdsItsFirstFile(path, format) ? QString() : damaged;
    case zipEntries_tooLarge:
        return tooLarge;
    case zipEntries_tooMany:
        return tooMany;
    case zipEntries_damaged:
        break;
    }
    return damaged;
}

bool hasPdfHeader(const QString& path) {
    return qts::readStartOf(path, pdfHeaderWindow).value_or(QByteArray()).contains("%PDF");
}

} // namespace

QString damageOf(const QString& path, const QString& mimeType) {
    const auto format = Content::getFormat(mimeType);
    if (!format || !QFileInfo(path).isFile() || isFolderBook(*format, path))
        return {};
    if (isZipped(*format))
        return damageOfArchive(path, *format);
    if (format->mimeType == "application/pdf")
        return hasPdfHeader(path) ? QString() : damaged;
    return {};
}

} // namespace bs
