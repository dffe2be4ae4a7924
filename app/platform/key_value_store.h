/// Texts under keys in a SQLite file, all held in memory as well. It belongs to the main thread. A file that cannot be
/// opened or read, as on a full disk, is no empty store: nothing is written to it until it has been read, and what was
/// set meanwhile is kept in memory and laid over what the file holds once it can be read. A damaged file, which no
/// retry would mend, is set aside instead, and the store starts afresh.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace lq {

class KeyValueStore {
public:
    /// Why the file could not be read, as the system said.
    enum class Cause {
        None,
        /// Another process holds a lock on it.
        Locked,
        /// The folder or the file may not be written, as on a read-only file system, or may not be read.
        NoAccess,
        /// The disk is full, or failed to read or write.
        Disk,
    };

    /// Where the system said why the last reading failed.
    struct SystemTrouble {
        std::filesystem::path path;
        /// An `errno`; 0 where the system said nothing more than the database did.
        int error = 0;
        /// Whether `path` is the folder that holds the file.
        bool isFolder = false;
    };

    explicit KeyValueStore(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }

    /// Why the last reading failed; `None` while the file is read.
    Cause cause() const { return cause_; }
    const SystemTrouble& trouble() const { return trouble_; }
    /// Where a damaged file was kept when it was set aside, so that the store started afresh.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

    /// Whether the file has been read. Until then `get` gives only what was set in this run.
    bool isReadable() const { return database_ != nullptr; }
    /// Reads the file if it has not been read yet. True when it has been.
    bool retryReading();

    std::optional<std::string> get(const std::string& key) const;
    std::vector<std::string> keysBeginningWith(const std::string& prefix) const;

    /// Whether a change is the reader's own, or the program's bookkeeping (times, counters, when to ask), which the
    /// reader would not miss.
    enum class Origin { Reader, Program };

    /// None removes the key. The file follows at the next `save`.
    void set(const std::string& key, std::optional<std::string> value, Origin origin = Origin::Reader);

    /// Writes all changes or none, reading the file first if need be. Those that could not be written are tried again
    /// next time.
    bool save();
    bool hasUnsavedChanges() const { return !changed_.empty(); }
    /// Whether a change of the reader's own is among them.
    bool hasUnsavedChoices() const { return !choices_.empty(); }

private:
    bool read();
    /// Opens the file and reads every entry; the SQLite result that stopped it, or `SQLITE_OK`.
    int open(std::map<std::string, std::string>& stored);
    bool execute(const char* sql, std::initializer_list<std::string_view> texts = {});

    std::filesystem::path file_;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> database_;
    std::map<std::string, std::string> values_;
    std::set<std::string> changed_;
    /// The keys of `changed_` that the reader changed.
    std::set<std::string> choices_;
    Cause cause_ = Cause::None;
    SystemTrouble trouble_;
    std::optional<std::filesystem::path> setAside_;
};

} // namespace lq
