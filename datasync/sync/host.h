/// What the host has given the client: its callbacks, the account, the device and the service's address.
#pragma once

#include <datasync/host.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace datasync {

/// Calls a host callback if one is set.
template <class... Parameters, class... Arguments>
void notify(void (*callback)(Parameters...), Arguments&&... arguments) {
    if (callback)
        callback(arguments...);
}

class Host {
public:
    struct Slots {
        bool (*goToPosition)(const char*, double) = nullptr;
        bool (*getPosition)(const char*, double*, const char**, const char**, const char**) = nullptr;
        void (*schedulePositionSync)(unsigned) = nullptr;
        void (*recentBooksChanged)() = nullptr;
        void (*syncActivity)(bool) = nullptr;
        void (*libraryListChanged)() = nullptr;
        void (*lexiconsChanged)() = nullptr;
        void (*bookmarksChanged)() = nullptr;
        void (*log)(const char*) = nullptr;
        bool (*getDeviceId)(char**) = nullptr;
        void (*releaseDeviceId)(char*) = nullptr;
    };

    Slots slots;
    const datasync_Callbacks* callbacks = nullptr;
    ClientInfo* clientInfo = nullptr;

    /// Null until the host has given one.
    datasync_HttpFunction httpFunction() const { return callbacks ? callbacks->_onHttpRequest : nullptr; }

    /// Any account may synchronise its reading positions.
    bool syncAllowed() const { return clientInfo && clientInfo->token && clientInfo->serviceRole >= 0; }
    /// Everything else needs a service role.
    bool syncEnabled() const { return syncAllowed() && clientInfo->serviceRole > 0; }
    std::string clientId() const;

    /// Empty, or ending in "/".
    const std::string& baseUrl() const { return baseUrl_; }
    void setBaseUrl(std::string url);

    std::string_view scrambleKey() const;
    void setScrambleKey(std::string key) { scrambleKey_ = std::move(key); }

    const std::string& deviceId();
    void setDeviceId(std::string id);
    bool loadPreferences(const std::filesystem::path& file);
    void savePreferences() const;

    void log(const std::string& line) const { notify(slots.log, line.c_str()); }

private:
    std::string baseUrl_;
    std::string scrambleKey_;
    std::string deviceId_;
    std::optional<std::filesystem::path> preferencesFile_;
};

} // namespace datasync
