#include "local/html_pictures.h"

#include "core/files.h"
#include "local/disk.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

namespace bs {
namespace {

/// The elements whose attribute the page shows as a file of the book.
bool isShownAttribute(const QByteArray& element, const QByteArray& attribute) {
    return (element == "img" && attribute == "src") ||
           (element == "image" && (attribute == "href" || attribute == "xlink:href")) ||
           (element == "object" && attribute == "data");
}

/// The address as bytes of a file name: without its query and fragment, its character references for "&" and its
/// percent-escapes undone, as the reading engine reads it.
QByteArray fileNameOf(QByteArray address) {
    address = address.trimmed().replace("&amp;", "&");
    address.truncate(std::min(address.indexOf('#') < 0 ? address.size() : address.indexOf('#'),
                              address.indexOf('?') < 0 ? address.size() : address.indexOf('?')));
    return QByteArray::fromPercentEncoding(address);
}

} // namespace

bool showsFilesOfItsFolder(const Content::Format& format) {
    return !format.hasStartFile && !format.isArchive &&
           (format.family == Content::Format::Html || format.mimeType == "application/x-dtbook+xml");
}

QStringList picturesOfHtmlFile(const QString& html) {
    // Read as bytes: the markup that names a file is ASCII in every encoding that an HTML file may use here.
    const QByteArray text = qts::readFile(html).value_or(QByteArray());
    const QFileInfo file(html);
    const QDir folder = file.absoluteDir();
    static const QRegularExpression tag(R"(<([A-Za-z][\w:.-]*)(\s[^>]*)?>)");
    static const QRegularExpression attribute(R"re(([A-Za-z_:][\w:.-]*)\s*=\s*("[^"]*"|'[^']*'|[^\s"'>]+))re");
    QStringList pictures;
    QSet<QString> seen;
    const QString markup = QString::fromLatin1(text);
    for (auto tags = tag.globalMatch(markup); tags.hasNext();) {
        const QRegularExpressionMatch element = tags.next();
        const QByteArray name = element.captured(1).toLatin1().toLower();
        for (auto pairs = attribute.globalMatch(element.captured(2)); pairs.hasNext();) {
            const QRegularExpressionMatch pair = pairs.next();
            if (!isShownAttribute(name, pair.captured(1).toLatin1().toLower()))
                continue;
            QByteArray value = pair.captured(2).toLatin1();
            if (value.startsWith('"') || value.startsWith('\''))
                value = value.mid(1, value.size() - 2);
            // Found as the reading engine finds it, without regard to case, and only inside the folder.
            const QString found = resolveLink(folder.path(), QFile::decodeName(fileNameOf(value)));
            if (found.isEmpty() || !QFileInfo(found).isFile() || QFileInfo(found) == file)
                continue;
            if (const QString relative = folder.relativeFilePath(found); !seen.contains(relative)) {
                seen.insert(relative);
                pictures.append(relative);
            }
        }
    }
    return pictures;
}

QString folderOfItsOwn(const QString& markupFile, const QString& library) {
    return ownFolderOf(markupFile, library).folder;
}

OwnFolder ownFolderOf(const QString& markupFile, const QString& library) {
    const QFileInfo file(markupFile);
    const QString folder = QDir::cleanPath(file.absolutePath());
    if (!file.isFile() || QFileInfo(folder).path() != QDir::cleanPath(library))
        return {};
    QSet<QString> owned{file.fileName()};
    QSet<QString> onTheirWay;
    const QStringList shown = picturesOfHtmlFile(markupFile);
    for (const QString& each : shown) {
        owned.insert(each);
        for (QString above = QFileInfo(each).path(); above != "."; above = QFileInfo(above).path())
            onTheirWay.insert(above);
    }
    // A link is an entry of its own, never followed: it is the book's only where the file shows it.
    const QDir top(folder);
    for (QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDirIterator::Subdirectories);
         entries.hasNext();) {
        const QFileInfo entry(entries.next());
        const QString relative = top.relativeFilePath(entry.filePath());
        if (!(entry.isDir() && !entry.isSymLink() ? onTheirWay.contains(relative) : owned.contains(relative)))
            return {};
    }
    return {folder, shown};
}

} // namespace bs
