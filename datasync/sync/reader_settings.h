/// The reader's preferences, and the file that they share with the lexicons and the statistics.
///
/// The preferences are keys of the setting "text", which exists twice: one copy travels to and from the service, and
/// the working copy, which is what is read, follows it.
#pragma once

#include "sync/service.h"

#include <functional>
#include <span>

namespace datasync {

class ReaderSettings {
public:
    ReaderSettings(Host& host, Service& service) : host_(host), service_(service) {}

    SettingStore& store() { return store_; }

    /// Replaces the store by the file's, and saves to that file from now on.
    void open(const std::filesystem::path& file);
    /// True when a request started.
    bool sync();
    void collectPending(std::vector<PendingChange>& pending);

    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    /// Removes the keys, so that they read as their defaults.
    void reset(std::span<const char* const> keys);

    /// Writes the file, or between beginChanges and endChanges notes that it must be written.
    void save();
    void beginChanges() { ++openBatches_; }
    void endChanges();
    /// Writes the file if an earlier write failed. True when nothing is left unwritten.
    bool writeOwedSave();
    /// Told after each write of the file whether it was written.
    void onSaved(std::function<void(bool saved)> told) { onSaved_ = std::move(told); }

private:
    void refreshWorkingCopy();

    Host& host_;
    Service& service_;
    SettingStore store_;
    std::filesystem::path file_;
    int openBatches_ = 0;
    bool saveOwed_ = false;
    std::function<void(bool saved)> onSaved_;
};

} // namespace datasync
