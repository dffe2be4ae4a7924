/// Builds the requests to the sync service and hands them to the host, which carries them out.
#pragma once

#include "store/setting_store.h"
#include "sync/host.h"

#include <functional>

namespace datasync {

/// How a request travels and what follows its reply.
struct Route {
    datasync_HttpFunction http = nullptr;
    void* hostContext = nullptr;
    /// Runs after the reply has been merged, whatever it said. Never runs for a request that did not start.
    std::function<void()> done;
};

class Service {
public:
    /// `generalStore` is the owner's pointer, which changes with the account.
    Service(Host& host, const std::shared_ptr<SettingStore>& generalStore) : host_(host), generalStore_(generalStore) {}

    /// The route through the host's callback table.
    Route then(std::function<void()> done) const;

    /// Sends a deleted or dirty setting, or else fetches it. True when the request started.
    bool sync(SettingStore& store, const std::string& group, const std::string& name, Route route);

    /// Sends or fetches a setting of the general store, with nothing to follow.
    bool syncSetting(const std::string& group, const std::string& name);

    /// Fetches the service's list of a group. True when the request started.
    bool fetchMeta(SettingStore& store, const std::string& group, Route route);

private:
    using ReplyHandler = std::function<bool(int status, std::string_view body)>;

    bool canSend(const Route& route) const;
    bool send(const char* method, const std::string& path, const std::string& body, ReplyHandler handle, Route route);

    Host& host_;
    const std::shared_ptr<SettingStore>& generalStore_;
};

} // namespace datasync
