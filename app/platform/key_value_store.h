/// Texts under keys in a SQLite file, all held in memory as well. It belongs to the main thread. Without a usable file
/// it still works, until the program ends.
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
    explicit KeyValueStore(const std::filesystem::path& file);

    std::optional<std::string> get(const std::string& key) const;
    std::vector<std::string> keysBeginningWith(const std::string& prefix) const;

    /// None removes the key. The file follows at the next `save`.
    void set(const std::string& key, std::optional<std::string> value);

    /// Writes all changes or none. Those that could not be written are tried again next time.
    bool save();

private:
    bool execute(const char* sql, std::initializer_list<std::string_view> texts = {});

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> database_;
    std::map<std::string, std::string> values_;
    std::set<std::string> changed_;
};

} // namespace lq
