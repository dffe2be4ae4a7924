/// Merges the service's replies into the stores.
///
/// The client never compares revisions: it sends what is dirty, fetches the rest and takes any 200 as the truth, unless
/// the setting changed here after the request left. A reply is applied whole or not at all.
#pragma once

#include "store/setting_store.h"

namespace datasync {

struct SettingRequest {
    /// Null when the group had none as the request left.
    std::shared_ptr<Setting> setting;
    std::shared_ptr<SettingsGroup> group;
    std::string name;
    bool isDelete = false;
    EditClock::Tick sent = 0;
    /// Where the settings are that a reply names as deleted.
    std::weak_ptr<SettingStore> generalStore;
};

struct MetaRequest {
    std::shared_ptr<SettingsGroup> group;
    SettingsGroup::ListBaseline baseline;
};

/// Both say whether the reply was accepted. A malformed body is reported on the standard error stream.
bool handleSettingReply(int status, std::string_view body, const SettingRequest& request);
bool handleMetaListReply(int status, std::string_view body, const MetaRequest& request);

} // namespace datasync
