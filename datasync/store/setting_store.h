/// Named groups of settings, kept in one JSON file. Used from the client's one thread.
#pragma once

#include "store/settings_group.h"

#include <filesystem>
#include <functional>

namespace datasync {

class SettingStore {
public:
    using Name = const std::string&;

    std::shared_ptr<SettingsGroup> getGroup(Name group) const;
    std::shared_ptr<SettingsGroup> getOrCreateGroup(Name group);
    std::vector<std::string> groupNames() const;

    /// Of any type, deleted or not.
    std::shared_ptr<Setting> getSetting(Name group, Name name) const;
    /// Only when it has this type and is not deleted.
    std::shared_ptr<Setting> getLiveSetting(Name group, Name name, SettingType type) const;
    /// Leaves no tombstone.
    bool removeSetting(Name group, Name name);

    /// Each declares a transient setting, or revives a tombstone with its old value. False for a live setting.
    bool addSetting(Name group, Name name, Values values = {});
    bool addTextSetting(Name group, Name name, std::string text);
    bool addNumberSetting(Name group, Name name, double number);
    bool addListSetting(Name group, Name name, Pairs list = {});

    /// Each needs a live setting of its type. JSON cannot hold a number that is not finite, so that is refused.
    bool setText(Name group, Name name, std::string text);
    bool setNumber(Name group, Name name, double number);
    bool setValue(Name group, Name name, Name key, std::string value);

    /// Each leaves a dirty tombstone, also when there was no setting. False for a setting of another type.
    bool deleteSetting(Name group, Name name) { return erase(group, name, SettingType::Values); }
    bool deleteTextSetting(Name group, Name name) { return erase(group, name, SettingType::Text); }
    bool deleteNumberSetting(Name group, Name name) { return erase(group, name, SettingType::Number); }

    /// Neither makes the setting dirty. False when it is missing.
    bool setMeta(Name group, Name name, Name metaName, std::string metaValue);
    bool clearMeta(Name group, Name name);

    void clear() { groups_.clear(); }

    json::Value toJSON() const;
    /// The object's groups replace their namesakes: all of them or, when it throws, none.
    void fromJSON(const json::Object& object);

    /// A file that cannot be used changes nothing and is set aside, and its previous good copy is read instead
    /// (`readKeptFile`). False when neither could be read; a missing file is an empty start.
    bool load(const std::filesystem::path& file);
    /// After the writes of the file that `saveLater` began.
    bool save(const std::filesystem::path& file) const;
    /// Writes the store as it stands on a thread of its own, and returns at once (`FileWriter`).
    void saveLater(const std::filesystem::path& file, std::function<void(bool saved)> done) const;

private:
    bool add(Name group, Name name, Setting initial);
    bool erase(Name group, Name name, SettingType type);

    std::map<std::string, std::shared_ptr<SettingsGroup>> groups_;
};

} // namespace datasync
