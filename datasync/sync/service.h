/// Builds the requests to the sync service and hands them to the host, which carries them out.
#pragma once

#include "store/setting_store.h"
#include "sync/host.h"

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace datasync {

/// How a request travels and what follows its reply.
struct Route {
    datasync_HttpFunction http = nullptr;
    void* hostContext = nullptr;
    /// Runs after the reply has been merged, whatever it said. Never runs for a request that did not start.
    std::function<void()> done;
    /// The client's own requests may ride on one that is already carrying the same setting. The host's may not: it
    /// keeps its own account of every request it was handed.
    bool mayJoin = false;
};

/// A change that waits for the service, and how its owner sends it.
struct PendingChange {
    Time changed = unsetTime;
    EditClock::Tick lastEdit = 0;
    std::function<void()> send;
};

class Service {
public:
    /// `generalStore` is the owner's pointer, which changes with the account.
    Service(Host& host, const std::shared_ptr<SettingStore>& generalStore) : host_(host), generalStore_(generalStore) {}

    /// The route through the host's callback table.
    Route then(std::function<void()> done) const;

    /// Sends a deleted or dirty setting, or else fetches it. True when the request started, or when one that will
    /// leave the setting the same is already on its way: then `done` follows that one's reply.
    bool sync(SettingStore& store, const std::string& group, const std::string& name, Route route);

    /// Sends or fetches a setting of the general store, with nothing to follow.
    bool syncSetting(const std::string& group, const std::string& name);

    /// Fetches the service's list of a group. True when the request started.
    bool fetchMeta(SettingStore& store, const std::string& group, Route route);

    /// Adds the changes of a group that wait and that no request in flight carries; each is to be sent through `send`.
    /// Each takes its place by its setting's change time, or by `since` where a setting stands for earlier changes.
    void collectPending(const SettingStore& store, const std::string& group,
                        const std::function<void(const std::string& name)>& send, std::vector<PendingChange>& pending,
                        const std::function<Time(const std::string& name, const Setting& setting)>& since = {}) const;

    /// Called when the service answers while changes may be waiting that no request has carried: at its first answer,
    /// and at its first after a request that failed or could not start.
    std::function<void()> onAnswerAfterGap;
    /// What is waiting now may have missed the service, as after a change of account.
    void noteGap() { gap_ = true; }

private:
    using ReplyHandler = std::function<bool(int status, std::string_view body)>;
    using SettingKey = std::tuple<const SettingStore*, std::string, std::string>;

    /// A setting's request between its start and its reply, with the callers that joined it.
    struct InFlight {
        /// A store that has been loaded again holds other groups, which this request does not reach.
        std::shared_ptr<SettingsGroup> group;
        std::string method;
        EditClock::Tick sent = 0;
        std::vector<std::function<void()>> joined;
    };

    bool canSend(const Route& route) const;
    /// A setting's request has a key, under which it is known while it is in flight.
    bool send(const char* method, const std::string& path, const std::string& body, ReplyHandler handle, Route route,
              InFlight carrier, std::optional<SettingKey> key = std::nullopt);
    /// Runs when a reply has been handled, before the caller's follow-up.
    std::function<void()> finish(const std::optional<SettingKey>& key, const std::shared_ptr<InFlight>& request,
                                 int status, bool applied);

    Host& host_;
    const std::shared_ptr<SettingStore>& generalStore_;
    std::map<SettingKey, std::shared_ptr<InFlight>> inFlight_;
    bool gap_ = true;
};

} // namespace datasync
