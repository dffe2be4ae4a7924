#include "local/subscription_db.h"

#include "core/file_names.h"
#include "core/files.h"
#include "local/issue_folders.h"
#include "local/subscription_schema.h"

#include <QDir>
#include <QSqlError>

#include <cerrno>

#include <unistd.h>

#include <algorithm>

namespace bs::Local::Magazine {
namespace {

// Each condition takes the values of one of the two keys below, in their order.
const QString isMagazine = " WHERE id = ? AND user = ? AND contentprovider_id = ?";
const QString ofMagazine = " WHERE magazine_id = ? AND magazine_user = ? AND magazine_contentprovider_id = ?";
const QString isIssue = ofMagazine + " AND id = ? AND name = ? AND edition = ?";
const QString ofIssue = ofMagazine + " AND issue_id = ? AND issue_name = ? AND issue_edition = ?";

const QString magazineKeyColumns = "magazine_id, magazine_user, magazine_contentprovider_id";
const QString issueKeyColumns = magazineKeyColumns + ", issue_id, issue_name, issue_edition";
const QString timeColumns = "last_read, last_updated, added_to_db, content_expires";
const QString newTimes = "0, 0, CURRENT_TIMESTAMP, 0";
const QString insertIssuePair =
    "INSERT INTO issues_meta_nvp(" + issueKeyColumns + ", name, value) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

/// A null text would be bound as NULL, which equals nothing, not even itself.
QVariantList texts(std::initializer_list<QString> values) {
    QVariantList bound;
    for (const QString& value : values)
        bound.append(value.isNull() ? QString("") : value);
    return bound;
}

QVariantList keyOf(const Content::Magazine& magazine) {
    return texts({magazine.id, magazine.user, magazine.contentProviderId});
}

QVariantList keyOf(const Content::Magazine& magazine, const Content::Issue& issue) {
    return keyOf(magazine) + texts({issue.id, issue.name, issue.edition});
}

/// Reads the four `timeColumns`, which lead the row. SQLite writes them in UTC, and 0 for a time that is not set.
void addTimePairs(const QSqlQuery& row, Content::Metadata& target) {
    const auto timeAt = [&](int column) {
        return QDateTime::fromString(row.value(column).toString() + 'Z', Qt::ISODate);
    };
    int column = 0;
    for (const QString name : {"last_read", "last_updated", "added_to_db"}) {
        const QDateTime time = timeAt(column++);
        target.addMetaNvp(name, time.toString(Qt::ISODate));
        target.addMetaNvp(name + "_seconds", QString::number(time.secsTo(QDateTime::currentDateTimeUtc())));
    }
    target.addMetaNvp("Expires", timeAt(column).toString(Qt::ISODate));
}

constexpr int firstAfterTimes = 4;

QString textAt(const QSqlQuery& row, int column) {
    return row.value(column).toString();
}

} // namespace

namespace {

enum class Opening { Opened, Damaged, Failed };

bool isDamage(const QSqlError& error) {
    // SQLite's own codes: the file is damaged, or is no database at all.
    const QString code = error.nativeErrorCode();
    return code == "11" || code == "26";
}

/// SQLite would take an emptied file for a new database, but its own files are never empty without a log beside them.
bool wasEmptied(const QString& file) {
    const QFileInfo info(file);
    return info.isFile() && info.size() == 0 && !QFileInfo::exists(file + "-wal") &&
           !QFileInfo::exists(file + "-journal");
}

Opening checked(QSqlDatabase& db) {
    if (!db.open())
        return isDamage(db.lastError()) ? Opening::Damaged : Opening::Failed;
    QSqlQuery check(db);
    // A file cut short still gives the tables of its first pages, and so would seem whole.
    if (!check.exec("PRAGMA quick_check"))
        return isDamage(check.lastError()) ? Opening::Damaged : Opening::Failed;
    if (!check.next() || check.value(0).toString() != "ok")
        return Opening::Damaged;
    check.finish();
    return createSchema(db) ? Opening::Opened : Opening::Failed;
}

/// Why the file may not be opened or written, as the system says: an `errno`, or 0 when nothing stops it.
int whyNotOpened(const QString& file, int access) {
    const QByteArray path = QFile::encodeName(file);
    if (QFileInfo::exists(file) && ::access(path.constData(), access) != 0)
        return errno;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::access(folder.constData(), W_OK) == 0 ? 0 : errno;
}

} // namespace

bool SubscriptionDb::init(const QString& dbPath, const QString& magazineDir, const QString& connectionName) {
    close();
    magazineDir_ = qts::addTrailingSlash(magazineDir);
    const QString file = dbPath + '2';
    const auto open = [&] {
        db_ = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        // The driver hands SQLite its name as UTF-8, which a folder named in another encoding is not: as a URI, each of
        // its bytes reaches the file system as it is.
        db_.setConnectOptions("QSQLITE_OPEN_URI");
        db_.setDatabaseName("file:" + QString::fromLatin1(QFile::encodeName(file).toPercentEncoding("/")));
        return wasEmptied(file) ? Opening::Damaged : checked(db_);
    };
    Opening opening = open();
    if (opening == Opening::Damaged) {
        // Nothing would mend it, and every change would fail: it is kept for what may be rescued from it, and the
        // subscriptions start afresh, to be filled again from the libraries.
        close();
        const QString aside = qts::setAside(file, {"-wal", "-shm", "-journal"});
        lq::saved::tell(QFile::encodeName(aside.isEmpty() ? file : aside).toStdString(), lq::saved::Trouble::Lost, 0);
        opening = aside.isEmpty() ? Opening::Failed : open();
    }
    if (opening != Opening::Opened) {
        const int error = whyNotOpened(file, R_OK | W_OK);
        lq::saved::tell(QFile::encodeName(file).toStdString(), lq::saved::Trouble::Unreadable, error ? error : EIO);
        return false;
    }
    // Read, but what changes cannot be kept.
    if (const int error = whyNotOpened(file, W_OK))
        lq::saved::tell(QFile::encodeName(file).toStdString(), lq::saved::Trouble::Unwritable, error);
    makeLocationsRelative(db_);
    return true;
}

void SubscriptionDb::close() {
    prepared_.clear();
    const QString connectionName = std::exchange(db_, {}).connectionName();
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
}

QSqlQuery& SubscriptionDb::run(const QString& statement, const QVariantList& values) {
    const auto [entry, isNew] = prepared_.try_emplace(statement, db_);
    QSqlQuery& query = entry->second;
    if (!db_.isOpen())
        return query;
    if (isNew) {
        query.setForwardOnly(true);
        query.prepare(statement);
    }
    for (int index = 0; index < values.size(); ++index)
        query.bindValue(index, values[index]);
    query.exec();
    return query;
}

bool SubscriptionDb::write(const QString& statement, const QVariantList& values) {
    return run(statement, values).isActive();
}

template <class Work>
bool SubscriptionDb::inTransaction(Work work) {
    if (!db_.isOpen() || !db_.transaction())
        return false;
    if (work() && db_.commit())
        return true;
    db_.rollback();
    return false;
}

void SubscriptionDb::readPairs(const QString& statement, const Key& key, Content::Metadata& target) {
    for (QSqlQuery& row = run(statement + " ORDER BY id", key); row.next();)
        target.addMetaNvp(textAt(row, 0), textAt(row, 1));
}

bool SubscriptionDb::addMagazine(const Magazine& magazine) {
    const Key key = keyOf(magazine);
    const auto insertPair = [&](const Content::MetaNvp& pair) {
        return write("INSERT INTO magazine_meta_nvp(" + magazineKeyColumns + ", name, value) VALUES (?, ?, ?, ?, ?)",
                     key + texts({pair.first, pair.second}));
    };
    return inTransaction([&] {
        return write("INSERT INTO magazines(id, user, contentprovider_id, name, language, update_interval, " +
                         timeColumns + ") VALUES (?, ?, ?, ?, ?, ?, " + newTimes + ')',
                     key + texts({magazine.name, magazine.language}) + QVariantList{magazine.updateInterval}) &&
               std::ranges::all_of(magazine.metaNvp, insertPair);
    });
}

bool SubscriptionDb::hasMagazine(const Magazine& magazine) {
    QSqlQuery& row = run("SELECT 1 FROM magazines" + isMagazine, keyOf(magazine));
    const bool found = row.next();
    row.finish();
    return found;
}

QList<Content::Magazine> SubscriptionDb::getMagazines(const QString& user, const QString& contentProviderId) {
    QList<Magazine> magazines;
    QSqlQuery& row = run("SELECT " + timeColumns +
                             ", id, name, language, update_interval FROM magazines"
                             " WHERE user = ? AND contentprovider_id = ? ORDER BY name",
                         texts({user, contentProviderId}));
    while (row.next()) {
        Magazine magazine;
        int column = firstAfterTimes;
        magazine.id = textAt(row, column++);
        magazine.name = textAt(row, column++);
        magazine.language = textAt(row, column++);
        magazine.updateInterval = row.value(column).toLongLong();
        magazine.user = user;
        magazine.contentProviderId = contentProviderId;
        addTimePairs(row, magazine);
        readPairs("SELECT name, value FROM magazine_meta_nvp" + ofMagazine, keyOf(magazine), magazine);
        magazines.append(magazine);
    }
    return magazines;
}

void SubscriptionDb::removeMagazine(const Magazine& magazine) {
    const Key key = keyOf(magazine);
    inTransaction([&] {
        for (const char* table : {"issues_meta_nvp", "issues_locations", "issues", "magazine_meta_nvp"}) {
            if (!write("DELETE FROM " + QString(table) + ofMagazine, key))
                return false;
        }
        return write("DELETE FROM magazines" + isMagazine, key);
    });
}

bool SubscriptionDb::insertLocation(const Key& issueKey, const Content::Location& location) {
    return write("INSERT INTO issues_locations(" + issueKeyColumns +
                     ", url, mimetype, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 issueKey + texts({location.url, location.mimetype}) + QVariantList{location.size});
}

bool SubscriptionDb::insertIssue(const Magazine& magazine, const Issue& issue) {
    const Key key = keyOf(magazine, issue);
    const QSqlQuery& insertion =
        run("INSERT OR IGNORE INTO issues(" + magazineKeyColumns + ", id, name, edition, publication_date, " +
                timeColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, " + newTimes + ')',
            key + QVariantList{issue.publicationDate.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))});
    if (!insertion.isActive() || insertion.numRowsAffected() == 0)
        return insertion.isActive();

    const auto addPair = [&](const Content::MetaNvp& pair) {
        return write(insertIssuePair, key + texts({pair.first, pair.second}));
    };
    const auto addLocation = [&](const Content::Location& location) { return insertLocation(key, location); };
    return std::ranges::all_of(issue.metaNvp, addPair) && std::ranges::all_of(issue.locations, addLocation);
}

bool SubscriptionDb::addIssues(const Magazine& magazine, const Content::IssueList& issues) {
    return inTransaction(
        [&] { return std::ranges::all_of(issues, [&](const Issue& issue) { return insertIssue(magazine, issue); }); });
}

bool SubscriptionDb::addIssueFile(const Magazine& magazine, const Issue& issue, const Content::Location& file) {
    const Content::Location stored{QDir(magazineDir_).relativeFilePath(file.url), file.mimetype, file.size};
    return inTransaction(
        [&] { return insertIssue(magazine, issue) && insertLocation(keyOf(magazine, issue), stored); });
}

Content::IssueList SubscriptionDb::getIssues(const Magazine& magazine) {
    Content::IssueList issues;
    QSqlQuery& row = run("SELECT " + timeColumns + ", id, name, edition, publication_date FROM issues" + ofMagazine +
                             " ORDER BY publication_date DESC",
                         keyOf(magazine));
    while (row.next()) {
        Issue issue;
        int column = firstAfterTimes;
        issue.id = textAt(row, column++);
        issue.name = textAt(row, column++);
        issue.edition = textAt(row, column++);
        issue.publicationDate = QDateTime::fromString(textAt(row, column), Qt::ISODate);
        addTimePairs(row, issue);
        readPairs("SELECT name, value FROM issues_meta_nvp" + ofIssue, keyOf(magazine, issue), issue);
        issue.locations = getIssueLocations(magazine, issue);
        issues.append(issue);
    }
    return issues;
}

QVector<Content::Location> SubscriptionDb::getIssueLocations(const Magazine& magazine, const Issue& issue) {
    QVector<Content::Location> locations;
    QSqlQuery& row =
        run("SELECT url, mimetype, size FROM issues_locations" + ofIssue + " ORDER BY id", keyOf(magazine, issue));
    while (row.next()) {
        QString url = textAt(row, 0);
        if (QDir::isAbsolutePath(url))
            url.clear();
        else if (!IssueFolders(magazineDir_, magazine.contentProviderId).folderOf(magazineDir_ + url).isEmpty())
            url.prepend(magazineDir_);
        locations.append({url, textAt(row, 1), row.value(2).toLongLong()});
    }
    return locations;
}

bool SubscriptionDb::deleteIssue(const Key& issueKey) {
    return write("DELETE FROM issues_meta_nvp" + ofIssue, issueKey) &&
           write("DELETE FROM issues_locations" + ofIssue, issueKey) && write("DELETE FROM issues" + isIssue, issueKey);
}

void SubscriptionDb::removeIssue(const Magazine& magazine, const Issue& issue) {
    inTransaction([&] { return deleteIssue(keyOf(magazine, issue)); });
}

void SubscriptionDb::removeIssuesWithoutFiles() {
    inTransaction([&] {
        QList<Key> withoutFiles;
        for (QSqlQuery& row = run("SELECT " + magazineKeyColumns + ", id, name, edition FROM issues"); row.next();) {
            Magazine magazine;
            Issue issue;
            int column = 0;
            for (QString* field :
                 {&magazine.id, &magazine.user, &magazine.contentProviderId, &issue.id, &issue.name, &issue.edition})
                *field = textAt(row, column++);
            const IssueFolders folders(magazineDir_, magazine.contentProviderId);
            const auto isStored = [&](const Content::Location& location) { return folders.holds(location.url); };
            if (std::ranges::none_of(getIssueLocations(magazine, issue), isStored))
                withoutFiles.append(keyOf(magazine, issue));
        }
        return std::ranges::all_of(withoutFiles, [&](const Key& key) { return deleteIssue(key); });
    });
}

void SubscriptionDb::setIssueMetaNvp(const Magazine& magazine, const Issue& issue, const QString& name,
                                     const QString& value) {
    const Key key = keyOf(magazine, issue);
    const QSqlQuery& update =
        run("UPDATE issues_meta_nvp SET value = ?" + ofIssue + " AND name = ?", texts({value}) + key + texts({name}));
    if (update.numRowsAffected() == 0)
        write(insertIssuePair, key + texts({name, value}));
}

bool SubscriptionDb::markIssueRead(const Magazine& magazine, const Issue& issue) {
    return inTransaction([&] {
        return write("UPDATE issues SET last_read = CURRENT_TIMESTAMP" + isIssue, keyOf(magazine, issue)) &&
               write("UPDATE magazines SET last_read = CURRENT_TIMESTAMP" + isMagazine, keyOf(magazine));
    });
}

} // namespace bs::Local::Magazine
