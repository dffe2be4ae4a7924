#include "sync/reader_settings.h"

#include <utility>

namespace datasync {
namespace {

constexpr char syncedGroup[] = "lq-settings";
constexpr char workingGroup[] = "lq-settings-local";
constexpr char settingName[] = "text";

} // namespace

void ReaderSettings::open(const std::filesystem::path& file) {
    writeOwedSave();
    file_ = file;
    store_.clear();
    store_.load(file_);
    refreshWorkingCopy();
}

bool ReaderSettings::sync() {
    return !file_.empty() && host_.syncEnabled() &&
           service_.sync(store_, syncedGroup, settingName, service_.then([this] { refreshWorkingCopy(); }));
}

void ReaderSettings::collectPending(std::vector<PendingChange>& pending) {
    // The working copy stays here.
    service_.collectPending(
        store_, syncedGroup, [this](const std::string&) { sync(); }, pending);
}

std::optional<std::string> ReaderSettings::get(const std::string& key) const {
    const auto working = store_.getSetting(workingGroup, settingName);
    if (!working || !working->values.contains(key))
        return std::nullopt;
    return working->values.at(key);
}

void ReaderSettings::set(const std::string& key, const std::string& value) {
    for (const char* group : {workingGroup, syncedGroup}) {
        store_.addSetting(group, settingName);
        const auto copy = store_.getSetting(group, settingName);
        // Under any other type the values would not reach the file.
        copy->type = SettingType::Values;
        copy->values[key] = value;
        copy->touch();
    }
    save();
}

void ReaderSettings::reset(std::span<const char* const> keys) {
    for (const char* group : {workingGroup, syncedGroup}) {
        const auto copy = store_.getSetting(group, settingName);
        if (!copy)
            break;
        for (const char* key : keys)
            copy->values.erase(key);
        copy->touch();
    }
    save();
}

void ReaderSettings::save() {
    saveOwed_ = true;
    if (openBatches_ == 0)
        writeOwedSave();
}

void ReaderSettings::endChanges() {
    if (openBatches_ > 0 && --openBatches_ == 0)
        writeOwedSave();
}

bool ReaderSettings::writeOwedSave() {
    if (!saveOwed_ || file_.empty())
        return !saveOwed_;
    // A write that fails, as on a full disk, stays owed: the next change, or the host's retry, writes it.
    saveOwed_ = !store_.save(file_);
    if (onSaved_)
        onSaved_(!saveOwed_);
    return !saveOwed_;
}

void ReaderSettings::refreshWorkingCopy() {
    const auto synced = store_.getSetting(syncedGroup, settingName);
    if (!synced)
        return;
    const bool isNew = store_.addSetting(workingGroup, settingName);
    const auto working = store_.getSetting(workingGroup, settingName);
    for (const auto& [key, value] : synced->values)
        working->values[key] = value;
    if (isNew)
        working->touch();
    save();
}

} // namespace datasync
