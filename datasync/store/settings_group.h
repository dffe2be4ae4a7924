/// The named settings of one kind, such as all reading positions, with the service's last list of them. Its store owns
/// it, and requests in flight share it.
#pragma once

#include "store/setting.h"

#include <memory>

namespace datasync {

/// One entry of the service's list of a group.
struct ServerMeta {
    Time changed = unsetTime;
    std::int64_t revision = 0;
    Pairs extra;
};

class SettingsGroup {
public:
    using Settings = std::map<std::string, std::shared_ptr<Setting>>;
    using Names = std::vector<std::string>;

    /// Tombstones included.
    const Settings& settings() const { return settings_; }

    std::shared_ptr<Setting> getSetting(const std::string& name) const;
    /// A new setting is transient.
    std::shared_ptr<Setting> getOrCreateSetting(const std::string& name);
    void putSetting(const std::string& name, std::shared_ptr<Setting> setting);
    /// Leaves no tombstone.
    std::shared_ptr<Setting> removeSetting(const std::string& name);

    Names dirtyNames() const;
    bool hasDirty() const { return !dirtyNames().empty(); }
    /// The names that are not deleted, in order. Cached, so that listing by index is linear.
    const Names& liveNames() const;

    const std::map<std::string, ServerMeta>& serverMeta() const { return serverMeta_; }
    Names metaNames() const;

    /// The service's list says what is gone only of the settings that it could have known. So before it is asked for,
    /// this notes which settings have nothing left to upload.
    struct ListBaseline {
        Names cleanNames;
        EditClock::Tick taken = 0;
    };
    ListBaseline takeListBaseline() const;
    void setServerMeta(std::map<std::string, ServerMeta> list, ListBaseline baseline);

    /// Removes the settings that a newly arrived list shows to be gone from the service. Each list serves once.
    void removeUnlisted();

    /// Transient settings are left out.
    json::Value toJSON() const;
    /// What `toJSON` writes, in settings that share nothing with these, so that another thread may write them.
    SettingsGroup copyForFile() const;
    static SettingsGroup fromJSON(const json::Object& object);

private:
    Settings settings_;
    std::map<std::string, ServerMeta> serverMeta_;
    ListBaseline listBaseline_;
    mutable Names liveNames_;
    mutable std::optional<EditClock::Tick> liveNamesTaken_;
};

} // namespace datasync
