#include "platform/key_value_store.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>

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

} // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file), database_(nullptr, sqlite3_close) {
    read();
}

bool KeyValueStore::read() {
    sqlite3* opened = nullptr;
    const int result = sqlite3_open(file_.c_str(), &opened);
    database_.reset(opened);
    // A write-ahead log survives a crash without making every save wait for the disk.
    if (result == SQLITE_OK) {
        execute("PRAGMA journal_mode = WAL");
        execute("PRAGMA synchronous = NORMAL");
        execute("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    }
    std::map<std::string, std::string> stored;
    int step = SQLITE_ERROR;
    if (const Statement rows = prepare(opened, "SELECT key, value FROM entries"); rows) {
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW)
            stored.emplace(column(rows.get(), 0), column(rows.get(), 1));
    }
    if (result != SQLITE_OK || step != SQLITE_DONE) {
        g_warning("Local store %s cannot be read: %s", file_.c_str(), sqlite3_errmsg(opened));
        database_.reset();
        return false;
    }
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

void KeyValueStore::set(const std::string& key, std::optional<std::string> value) {
    // Before the file has been read, a removal is a change too.
    if (isReadable() && get(key) == value)
        return;
    changed_.insert(key);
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
