#include "platform/key_value_store.h"

#include <glib.h>
#include <lq/saved_files.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lq {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3* database, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    return {statement, sqlite3_finalize};
}

std::string column(sqlite3_stmt* row, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
    return text ? std::string(text, sqlite3_column_bytes(row, index)) : "";
}

/// SQLite would take an emptied file for a new database, but its own files are never empty without a log beside them.
bool wasEmptied(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::file_size(file, error) == 0 && !error &&
           !std::filesystem::exists(file.string() + "-wal", error);
}

KeyValueStore::Cause causeOf(int result, int systemError) {
    switch (result & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return KeyValueStore::Cause::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return KeyValueStore::Cause::NoAccess;
    default:
        return systemError == EROFS || systemError == EACCES || systemError == EPERM ? KeyValueStore::Cause::NoAccess
                                                                                     : KeyValueStore::Cause::Disk;
    }
}

/// SQLite keeps the reason of its last attempt only, which for a file that it could not open is often that it tried
/// to open it read-only, or that the file is not there; the file and its folder tell why.
KeyValueStore::SystemTrouble systemTroubleAt(sqlite3* database, const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return {file, EISDIR, false};
        const int opened = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (opened < 0)
            return {file, errno, false};
        ::close(opened);
    }
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    if (::access(folder.c_str(), W_OK) != 0)
        return {folder, errno, true};
    return {file, database ? sqlite3_system_errno(database) : 0, false};
}

} // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file), database_(nullptr, sqlite3_close) {
    read();
}

int KeyValueStore::open(std::map<std::string, std::string>& stored) {
    sqlite3* opened = nullptr;
    int result = sqlite3_open(file_.c_str(), &opened);
    database_.reset(opened);
    if (result != SQLITE_OK)
        return result;
    sqlite3_extended_result_codes(opened, true);
    // Another program that holds the file for a moment is waited for; one that keeps it is told.
    constexpr int lockWaitMilliseconds = 500;
    sqlite3_busy_timeout(opened, lockWaitMilliseconds);
    const auto run = [&](const char* sql) {
        if (result == SQLITE_OK && !execute(sql))
            result = sqlite3_extended_errcode(opened);
    };
    // A write-ahead log survives a crash without making every save wait for the disk. A folder that cannot take one
    // still lets the file be read.
    execute("PRAGMA journal_mode = WAL");
    execute("PRAGMA synchronous = NORMAL");
    run("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    if (result != SQLITE_OK)
        return result;
    // A file cut short still gives the entries of its first pages.
    if (const Statement check = prepare(opened, "PRAGMA quick_check"); check) {
        const int step = sqlite3_step(check.get());
        if (step != SQLITE_ROW)
            return sqlite3_extended_errcode(opened);
        if (column(check.get(), 0) != "ok")
            return SQLITE_CORRUPT;
    }
    const Statement rows = prepare(opened, "SELECT key, value FROM entries");
    if (!rows)
        return sqlite3_extended_errcode(opened);
    int step = SQLITE_ERROR;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
        stored.emplace(column(rows.get(), 0), column(rows.get(), 1));
    return step == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(opened);
}

bool KeyValueStore::read() {
    std::map<std::string, std::string> stored;
    const bool emptied = wasEmptied(file_);
    int result = emptied ? SQLITE_NOTADB : open(stored);
    if ((result & 0xFF) == SQLITE_CORRUPT || (result & 0xFF) == SQLITE_NOTADB) {
        g_warning("Local store %s is damaged: %s", file_.c_str(), sqlite3_errstr(result));
        database_.reset();
        stored.clear();
        // Its log goes with it, which would otherwise be laid over the fresh file.
        if (auto aside = saved::setAside(file_, {"-wal", "-shm"})) {
            setAside_ = std::move(aside);
            result = open(stored);
        }
    }
    if (result != SQLITE_OK) {
        trouble_ = systemTroubleAt(database_.get(), file_);
        cause_ = causeOf(result, trouble_.error);
        g_warning("Local store %s cannot be read: %s", file_.c_str(), sqlite3_errstr(result));
        database_.reset();
        return false;
    }
    cause_ = Cause::None;
    trouble_ = {};
    // What was set while the file could not be read is newer than what it holds.
    for (const std::string& key : changed_) {
        if (const auto value = values_.find(key); value != values_.end())
            stored.insert_or_assign(key, value->second);
        else
            stored.erase(key);
    }
    values_ = std::move(stored);
    return true;
}

bool KeyValueStore::retryReading() {
    return isReadable() || read();
}

std::optional<std::string> KeyValueStore::get(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> KeyValueStore::keysBeginningWith(const std::string& prefix) const {
    std::vector<std::string> keys;
    for (auto entry = values_.lower_bound(prefix); entry != values_.end() && entry->first.starts_with(prefix); ++entry)
        keys.push_back(entry->first);
    return keys;
}

void KeyValueStore::set(const std::string& key, std::optional<std::string> value, Origin origin) {
    // Before the file has been read, a removal is a change too.
    if (isReadable() && get(key) == value)
        return;
    changed_.insert(key);
    if (origin == Origin::Reader)
        choices_.insert(key);
    if (value)
        values_[key] = std::move(*value);
    else
        values_.erase(key);
}

bool KeyValueStore::save() {
    if (changed_.empty())
        return true;
    if (!retryReading())
        return false;
    const auto write = [this](const std::string& key) {
        const std::optional<std::string> value = get(key);
        return value ? execute("REPLACE INTO entries VALUES (?, ?)", {key, *value})
                     : execute("DELETE FROM entries WHERE key = ?", {key});
    };
    if (execute("BEGIN") && std::ranges::all_of(changed_, write) && execute("COMMIT")) {
        changed_.clear();
        choices_.clear();
        return true;
    }
    if (!sqlite3_get_autocommit(database_.get()))
        execute("ROLLBACK");
    return false;
}

bool KeyValueStore::execute(const char* sql, std::initializer_list<std::string_view> texts) {
    const Statement statement = prepare(database_.get(), sql);
    int index = 0;
    for (const std::string_view text : texts)
        sqlite3_bind_text64(statement.get(), ++index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int result = statement ? sqlite3_step(statement.get()) : SQLITE_ERROR;
    if (result == SQLITE_DONE || result == SQLITE_ROW)
        return true;
    g_warning("Local store: %s", sqlite3_errmsg(database_.get()));
    return false;
}

} // namespace lq
