#include "local/bookmark_store.h"

#include "core/file_names.h"
#include "core/files.h"
#include "core/identifiers.h"
#include "local/disk.h"
#include "local/xml_text.h"

#include <QDir>
#include <QXmlStreamReader>

namespace bs::Bookmarks {
namespace {

/// Holds the files as they were named before names kept every letter of an id.
constexpr char earlierFolder[] = "earlier/";

/// Reads the bookmarks inside the element at which the reader stands, and gives that element's last text.
QString readElement(QXmlStreamReader& reader, BookmarkMap& bookmarks) {
    QString text;
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::EndElement) {
        if (reader.isCharacters() && (text.isEmpty() || !reader.isWhitespace()))
            text = reader.text().toString();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.hasAttribute("id") ? attributes.value("id").toString() : invalidId;
        const bool isNew = reader.qualifiedName() == "bookmark" && id != invalidId && !bookmarks.contains(id);
        const QString data = readElement(reader, bookmarks);
        if (isNew)
            bookmarks.insert(id, data);
    }
    return text;
}

std::optional<BookmarkMap> parseBookmarks(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader reader(*bytes);
    BookmarkMap bookmarks;
    if (reader.readNextStartElement())
        readElement(reader, bookmarks);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? std::nullopt : std::optional(bookmarks);
}

std::optional<BookmarkMap> loadBookmarks(const QString& path) {
    return parseBookmarks(qts::readSavedFile(path).bytes);
}

/// What the previous good copy of the file at `path` holds, or nothing.
BookmarkMap previousBookmarks(const QString& path) {
    return parseBookmarks(qts::readFile(qts::previousCopyOf(path))).value_or(BookmarkMap());
}

bool saveBookmarks(const QString& path, const BookmarkMap& bookmarks) {
    QString elements;
    for (auto bookmark = bookmarks.begin(); bookmark != bookmarks.end(); ++bookmark)
        elements += "<bookmark id=\"" + escapeXml(bookmark.key()) + "\">" + escapeXml(*bookmark) + "</bookmark>\n";
    const QString text = bookmarks.isEmpty() ? "<bookmarks/>\n" : "<bookmarks>\n" + elements + "</bookmarks>\n";
    return qts::replaceFile(path, text.toUtf8(), qts::FileAccess::Usual, qts::Previous::Kept);
}

} // namespace

BookmarkStore::BookmarkStore(const QString& folder) : folder_(qts::addTrailingSlash(folder)) {
    qts::mkpath(folder_);
    keepEarlierFiles();
}

void BookmarkStore::keepEarlierFiles() const {
    const QString mark = folder_ + "names";
    if (qts::fileExists(mark))
        return;
    bool keptAll = true;
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden)) {
        const QString kept = folder_ + earlierFolder + name;
        if (qts::fileExists(kept))
            continue;
        const auto bytes = qts::readFile(folder_ + name);
        keptAll = keptAll && qts::mkpath(folder_ + earlierFolder) && bytes && qts::replaceFile(kept, *bytes);
    }
    // Without the mark the next start looks again, and keeps only what it has not kept yet.
    if (keptAll)
        qts::replaceFile(mark, "Names of these files keep every letter of a book's id.\n");
}

QString BookmarkStore::bookmarkFilePath(const QString& bookId) const {
    const QString name = qts::fileNameForId(bookId);
    const QString path = folder_ + name + ".xml";
    // Ids were once cut down to their safe letters, and "a:b" and "ab" shared a file. A book whose own file was never
    // written starts from a copy of that one as it was then, which stays for the other books whose it may be too.
    const QString earlierName = qts::toSafeFileName(bookId);
    const QString earlier = folder_ + earlierFolder + earlierName + ".xml";
    if (name == earlierName || qts::fileExists(path) || qts::fileExists(qts::previousCopyOf(path)) ||
        !qts::fileExists(earlier))
        return path;
    saveBookmarks(path, loadBookmarks(earlier).value_or(previousBookmarks(earlier)));
    return path;
}

BookmarkMap BookmarkStore::bookmarks(const QString& bookId) const {
    const QString path = bookmarkFilePath(bookId);
    // A damaged file gives way to its previous good copy.
    const auto loaded = loadBookmarks(path);
    return loaded ? *loaded : previousBookmarks(path);
}

template <class Change>
bool BookmarkStore::change(const QString& bookId, Change apply) {
    const QString path = bookmarkFilePath(bookId);
    const auto loaded = loadBookmarks(path);
    if (!loaded && !keepDamagedFile(path))
        return false;
    BookmarkMap bookmarks = loaded ? *loaded : previousBookmarks(path);
    apply(bookmarks);
    return saveBookmarks(path, bookmarks);
}

bool BookmarkStore::set(const QString& bookId, const QString& id, const QString& data) {
    return change(bookId, [&](BookmarkMap& bookmarks) { bookmarks.insert(id, data); });
}

bool BookmarkStore::remove(const QString& bookId, const QString& id) {
    return change(bookId, [&](BookmarkMap& bookmarks) { bookmarks.remove(id); });
}

} // namespace bs::Bookmarks
