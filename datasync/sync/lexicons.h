/// The pronunciation lexicons: one list setting each in the reader settings' store, with names and entries in Base64.
#pragma once

#include "sync/reader_settings.h"
#include "sync/work_counter.h"

namespace datasync {

class Lexicons {
public:
    struct Entry {
        std::string word;
        std::string replacement;
    };

    Lexicons(Host& host, Service& service, ReaderSettings& settings);

    std::size_t count() const;
    std::string nameAt(std::size_t index) const;
    bool add(const std::string& name);
    void remove(const std::string& name);

    std::string selected() const;
    void select(const std::string& name);

    std::size_t entryCount(const std::string& name) const;
    /// Empty when there is no such entry.
    Entry entryAt(const std::string& name, std::size_t index) const;
    bool addWord(const std::string& name, const Entry& entry);
    void deleteEntryAt(const std::string& name, std::size_t index);
    bool moveEntry(const std::string& name, std::size_t from, std::size_t to);

    /// Sends what changed, fetches what the service lists and drops what it no longer has. True when that started.
    bool sync();
    /// The lexicons are saved and the host told once the last of them has been answered.
    void collectPending(std::vector<PendingChange>& pending);

private:
    std::shared_ptr<Setting> find(const std::string& storedName) const;
    std::shared_ptr<Setting> findWithEntry(const std::string& name, std::size_t index) const;
    std::shared_ptr<Setting> create(const std::string& storedName);
    void commit(Setting& lexicon);
    void onLexiconMetaFetched();
    void onActivity(bool active);

    Host& host_;
    Service& service_;
    ReaderSettings& settings_;
    WorkCounter requests_;
};

} // namespace datasync
