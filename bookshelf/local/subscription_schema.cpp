#include "local/subscription_schema.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace bs::Local::Magazine {
namespace {

#define MAGAZINE_COLUMNS "magazine_id TEXT,magazine_user TEXT,magazine_contentprovider_id TEXT,"
#define MAGAZINE_KEY "magazine_id,magazine_user,magazine_contentprovider_id"
#define MAGAZINE_REFERENCES                                                                                            \
    "FOREIGN KEY(magazine_id) REFERENCES magazines(id) FOREIGN KEY(magazine_user) REFERENCES magazines(user) "         \
    "FOREIGN KEY(magazine_contentprovider_id) REFERENCES magazines(contentprovider_id)"
#define ISSUE_COLUMNS "issue_id INTEGER,issue_name INTEGER,issue_edition INTEGER," MAGAZINE_COLUMNS
#define ISSUE_REFERENCES                                                                                               \
    "FOREIGN KEY(issue_id) REFERENCES issues(id) FOREIGN KEY(issue_name) REFERENCES issues(name) "                     \
    "FOREIGN KEY(issue_edition) REFERENCES issues(edition) " MAGAZINE_REFERENCES

// Existing files have these columns, with texts in the INTEGER ones. Each foreign key names only part of a key, so
// SQLite would refuse every write if they were enforced.
constexpr const char* statements[] = {
    "PRAGMA foreign_keys=0",
    "CREATE TABLE IF NOT EXISTS magazines(id TEXT,name TEXT,language TEXT,contentprovider_id TEXT,user TEXT,"
    "added_to_db DATETIME,last_updated DATETIME,content_expires DATETIME,last_read DATETIME,update_interval INTEGER,"
    "PRIMARY KEY (id,user,contentprovider_id))",
    "CREATE TABLE IF NOT EXISTS magazine_meta_nvp(id INTEGER PRIMARY KEY," MAGAZINE_COLUMNS
    "name TEXT,value TEXT," MAGAZINE_REFERENCES ")",
    "CREATE TABLE IF NOT EXISTS issues(id TEXT,name TEXT,edition TEXT,publication_date DATETIME,added_to_db DATETIME,"
    "last_updated DATETIME,content_expires DATETIME,last_read DATETIME," MAGAZINE_COLUMNS
    "PRIMARY KEY (id,name,edition," MAGAZINE_KEY ") " MAGAZINE_REFERENCES ")",
    "CREATE TABLE IF NOT EXISTS issues_meta_nvp(id INTEGER PRIMARY KEY," ISSUE_COLUMNS
    "name TEXT,value TEXT," ISSUE_REFERENCES ")",
    "CREATE TABLE IF NOT EXISTS issues_locations(id INTEGER PRIMARY KEY," ISSUE_COLUMNS
    "url TEXT,mimetype TEXT,size INTEGER," ISSUE_REFERENCES ")",

    "CREATE INDEX IF NOT EXISTS magazine_pairs ON magazine_meta_nvp(" MAGAZINE_KEY ")",
    "CREATE INDEX IF NOT EXISTS magazine_issues ON issues(" MAGAZINE_KEY ")",
    "CREATE INDEX IF NOT EXISTS issue_pairs ON issues_meta_nvp(" MAGAZINE_KEY ",issue_id,issue_name,issue_edition)",
    "CREATE INDEX IF NOT EXISTS issue_files ON issues_locations(" MAGAZINE_KEY ",issue_id,issue_name,issue_edition)",
};

/// The folder that two paths share, with its separator. An issue lies at least two folders below the magazine folder,
/// its provider's and its own, so those are never part of it.
QString oldMagazineFolder(const QString& first, const QString& second) {
    static const QRegularExpression issueFolders(R"([^/]+/mag\d*/)");
    const auto common = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    if (const int providerFolder = first.indexOf(issueFolders); providerFolder >= 0 && providerFolder <= common)
        return first.left(providerFolder);
    return first == second ? QString() : first.left(first.left(common).lastIndexOf('/') + 1);
}

} // namespace

bool createSchema(const QSqlDatabase& db) {
    return std::ranges::all_of(statements, [&](const char* statement) { return QSqlQuery(db).exec(statement); });
}

void makeLocationsRelative(const QSqlDatabase& db) {
    QMap<QString, QString> urls;
    QSqlQuery query("SELECT id, url FROM issues_locations WHERE url GLOB '[a-zA-Z]:*'", db);
    while (query.next())
        urls.insert(query.value(0).toString(), query.value(1).toString().replace('\\', '/'));
    if (urls.isEmpty())
        return;

    const QStringList ordered = urls.values();
    const QString folder = oldMagazineFolder(ordered.first(), ordered.value(1, ordered.first()));
    query.prepare("UPDATE issues_locations SET url = ? WHERE id = ?");
    for (auto url = urls.begin(); url != urls.end(); ++url) {
        if (folder.isEmpty() || !url->startsWith(folder))
            continue;
        query.addBindValue(url->mid(folder.size()));
        query.addBindValue(url.key());
        query.exec();
    }
}

} // namespace bs::Local::Magazine
