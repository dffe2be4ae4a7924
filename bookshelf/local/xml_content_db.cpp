#include "local/xml_content_db.h"

#include "core/file_names.h"
#include "core/files.h"
#include "local/disk.h"
#include "local/edition_id.h"
#include "local/xml_text.h"

#include <QSet>
#include <QXmlStreamReader>

#include <limits>

namespace bs {
namespace {

using bs_mig::BookRecord;
using bs_mig::Time;

constexpr Time millisecondsPerSecond = 1000;

Time expiryOf(const QString& text) {
    if (text.isEmpty())
        return 0;
    // A date that cannot be read marks a loan that never runs out by itself.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return (time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<quint32>::max()) * millisecondsPerSecond;
}

QString localTimeText(Time time) {
    return QDateTime::fromSecsSinceEpoch(time / millisecondsPerSecond).toString(Qt::ISODate);
}

qint64 secondsSince(Time time) {
    return QDateTime::currentSecsSinceEpoch() - time / millisecondsPerSecond;
}

void addTimePairs(Content::Book& book, const BookRecord& record) {
    if (record.lastRead != 0) {
        // An age of 0 would read as "never".
        const qint64 age = secondsSince(record.lastRead);
        book.addMetaNvp("last_read", localTimeText(record.lastRead));
        book.addMetaNvp("last_read_seconds", QString::number(age == 0 ? 1 : age));
    }
    if (record.addedToDb != 0) {
        book.addMetaNvp("added_to_db", localTimeText(record.addedToDb));
        book.addMetaNvp("added_to_db_seconds", QString::number(secondsSince(record.addedToDb)));
    }
    if (record.contentExpires != 0)
        book.addMetaNvp("Expires", localTimeText(record.contentExpires));
}

const QLatin1String keptIdElement("kept_id");

QByteArray elementOf(const BookRecord& record) {
    QString element = "<book";
    for (const auto& [key, value] : bs_mig::toRow(record))
        element += ' ' + key + "=\"" + escapeXml(value) + '"';
    return (element + "/>").toUtf8();
}

QByteArray elementOf(const KeptId& keptId) {
    return QString("<%1 book_id=\"%2\" format=\"%3\" edition=\"%4\"/>")
        .arg(keptIdElement, escapeXml(keptId.bookId), escapeXml(keptId.format), escapeXml(keptId.edition))
        .toUtf8();
}

QString editionOf(const BookRecord& record) {
    Content::Book edition;
    edition.title = record.title;
    edition.author = record.author;
    edition.edition = record.edition;
    edition.language = record.language;
    return editionDigest(edition, record.format);
}

} // namespace

void XMLContentDB::Init(const QString& dbFileBase, const QString& baseDir) {
    const std::lock_guard lock(mutex_);
    dbPath_ = dbFileBase + '3';
    baseDir_ = qts::addTrailingSlash(baseDir);
    load();
}

namespace {

/// What one file of the database gives.
struct ReadDatabase {
    std::vector<BookRecord> records;
    QList<KeptId> keptIds;
    /// Not read to its end: cut short, emptied or garbage.
    bool damaged = false;
};

ReadDatabase readDatabase(const QByteArray& bytes) {
    ReadDatabase read;
    QXmlStreamReader reader(bytes);
    bool sawDatabase = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        sawDatabase = sawDatabase || reader.name() == QLatin1String("db");
        if (reader.name() == keptIdElement)
            read.keptIds.append({attributes.value("book_id").toString(), attributes.value("format").toString(),
                                 attributes.value("edition").toString()});
        if (reader.name() != QLatin1String("book"))
            continue;
        bs_mig::Row row;
        for (const QXmlStreamAttribute& attribute : attributes)
            row.append({attribute.qualifiedName().toString(), attribute.value().toString()});
        read.records.push_back(bs_mig::fromRow(row));
    }
    // Every save writes the root element, so an empty file is as damaged as one cut short.
    read.damaged = reader.hasError() || !sawDatabase;
    return read;
}

} // namespace

void XMLContentDB::load() {
    const qts::SavedFile saved = qts::readSavedFile(dbPath_);
    ReadDatabase read = saved.bytes ? readDatabase(*saved.bytes) : ReadDatabase();
    fileIsDamaged_ = wasDamaged_ = read.damaged;
    // A file that the system will not give stays as it is, unsaved over, and its previous good copy serves meanwhile.
    if (fileIsDamaged_ || qts::isUnreadable(dbPath_)) {
        // What the damaged file gave before its fault is the newest; the previous good copy gives the rest.
        const auto previousBytes = qts::readFile(qts::previousCopyOf(dbPath_));
        const ReadDatabase previous = previousBytes ? readDatabase(*previousBytes) : ReadDatabase();
        QSet<QString> paths;
        for (const BookRecord& record : read.records)
            paths.insert(record.bookPath);
        for (const BookRecord& record : previous.records) {
            if (!paths.contains(record.bookPath))
                read.records.push_back(record);
        }
        for (const auto& keptId : previous.keptIds) {
            if (!read.keptIds.contains(keptId))
                read.keptIds.append(keptId);
        }
    }
    for (BookRecord& record : read.records)
        records_.add(std::move(record));
    keptIds_ = std::move(read.keptIds);
}

bool XMLContentDB::saveDB() {
    if (dbPath_.isEmpty() || (fileIsDamaged_ && !keepDamagedFile(dbPath_)))
        return false;
    fileIsDamaged_ = false;

    auto previous = std::exchange(elements_, {});
    QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?><db>)";
    for (const bs_mig::RecordPtr& record : records_.getAll()) {
        const auto known = previous.find(record);
        text += elements_[record] = known != previous.end() ? known->second : elementOf(*record);
    }
    for (const auto& keptId : std::as_const(keptIds_))
        text += elementOf(keptId);
    return qts::replaceFile(dbPath_, text + "</db>", qts::FileAccess::Usual, qts::Previous::Kept);
}

void XMLContentDB::saveAndClear() {
    const std::lock_guard lock(mutex_);
    saveDB();
    records_.clear();
    elements_.clear();
    keptIds_.clear();
    dbPath_.clear();
}

template <class Change>
bool XMLContentDB::change(Change apply) {
    const std::lock_guard lock(mutex_);
    const bool matched = apply();
    if (matched)
        saveDB();
    return matched;
}

std::optional<Content::Book> XMLContentDB::addBook(const Book& book, const Content::Location& location) {
    const std::lock_guard lock(mutex_);
    const BookRecord record{
        .bookId = book.id,
        .title = book.title,
        .author = book.author,
        .edition = book.edition,
        .language = book.language,
        .localOnly = book.contentProviderId.isEmpty(),
        .addedToDb = QDateTime::currentMSecsSinceEpoch(),
        .size = Content::cappedSize(location.size),
        .contentProviderId = book.contentProviderId,
        .localId = book.localId,
        .thumbnailUrl = book.thumbnailUrl,
        .format = location.mimetype,
        .bookPath = relativePath(location.url),
        .contentExpires = expiryOf(book.metaValue("Expires")),
        .description = book.description,
        .nvps = book.metaNvp,
    };
    if (!record.isPresent())
        return std::nullopt;

    // The name was free, so a record that still claims it is of a book whose file went missing.
    records_.clearBookPaths({record.bookPath});
    records_.add(record);
    if (saveDB())
        return toBook(record);
    records_.removeByPath(record.bookPath);
    return std::nullopt;
}

bool XMLContentDB::removeBook(const QString& path, bool keepId) {
    return change([&] {
        const bs_mig::RecordPtr record = records_.findByPath(relativePath(path));
        if (!record || !records_.removeByPath(record->bookPath))
            return false;
        if (const KeptId note{record->bookId, record->format, editionOf(*record)}; keepId && !keptIds_.contains(note))
            keptIds_.append(note);
        return true;
    });
}

void XMLContentDB::MarkBooksAsDeleted(const QStringList& paths) {
    change([&] {
        QSet<QString> stored;
        for (const QString& path : paths)
            stored.insert(relativePath(path));
        return records_.clearBookPaths(stored);
    });
}

void XMLContentDB::removeReturnedBook(const QString& contentProviderId, const QString& localId) {
    change([&] { return records_.removeDeleted(contentProviderId, localId); });
}

bool XMLContentDB::updateLastRead(const QString& bookId) {
    return change([&] { return records_.touchLastRead(bookId); });
}

bool XMLContentDB::setMetaNvp(const QString& bookId, const QString& name, const QString& value) {
    return change([&] { return records_.setNvp(bookId, name, value); });
}

QList<Content::Book> XMLContentDB::findBooks(const QString& bookId) const {
    return toBooks(records_.findAll(bookId));
}

QList<Content::Book> XMLContentDB::findCopies(const Book& book) const {
    QList<Content::Book> copies;
    for (const Book& copy : findBooks(book.id)) {
        if (copy.contentProviderId == book.contentProviderId && copy.localId == book.localId)
            copies.append(copy);
    }
    return copies;
}

QList<Content::Book> XMLContentDB::findLoan(const QString& contentProviderId, const QString& localId) const {
    return toBooks(records_.findByProvider(contentProviderId, localId));
}

std::optional<Content::Book> XMLContentDB::getBookByPath(const QString& path) const {
    const auto record = records_.findByPath(relativePath(path));
    return record ? std::optional(toBook(*record)) : std::nullopt;
}

QList<Content::Book> XMLContentDB::getLocalBooks(std::size_t first, std::size_t count) const {
    return toBooks(records_.getRecent(first, count));
}

QList<Content::Book> XMLContentDB::getDeletedBooks() const {
    return toBooks(records_.getDeleted());
}

QList<Content::Book> XMLContentDB::getExpiredBooks() const {
    return toBooks(records_.getExpired());
}

QStringList XMLContentDB::getBookPaths() const {
    QStringList paths;
    for (const bs_mig::RecordPtr& record : records_.getPresent())
        paths.append(absolutePath(record->bookPath));
    return paths;
}

bool XMLContentDB::isKeptId(const QString& bookId, const Book& edition, const QString& format) const {
    const std::lock_guard lock(mutex_);
    return keptIds_.contains({bookId, format, editionDigest(edition, format)});
}

std::optional<Content::Book> XMLContentDB::getLastReadBook() const {
    const auto record = records_.getLastRead();
    return record ? std::optional(toBook(*record)) : std::nullopt;
}

QString XMLContentDB::relativePath(const QString& path) const {
    const std::lock_guard lock(mutex_);
    return path.startsWith(baseDir_) ? path.mid(baseDir_.size()) : QString();
}

QString XMLContentDB::absolutePath(const QString& storedPath) const {
    const std::lock_guard lock(mutex_);
    return storedPath.isEmpty() ? storedPath : baseDir_ + storedPath;
}

Content::Book XMLContentDB::toBook(const BookRecord& record) const {
    Book book;
    book.id = record.bookId;
    book.title = record.title;
    book.author = record.author;
    book.edition = record.edition;
    book.language = record.language;
    book.contentProviderId = record.contentProviderId;
    book.localId = record.localId;
    book.thumbnailUrl = record.thumbnailUrl;
    book.description = record.description;
    book.addLocation({absolutePath(record.bookPath), record.format, record.size});
    addTimePairs(book, record);
    book.addMetaNvps(record.nvps);
    return book;
}

QList<Content::Book> XMLContentDB::toBooks(const bs_mig::Records& records) const {
    QList<Book> books;
    for (const bs_mig::RecordPtr& record : records)
        books.append(toBook(*record));
    return books;
}

} // namespace bs
