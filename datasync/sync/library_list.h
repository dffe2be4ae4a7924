/// Which libraries the reader has switched on: one setting of the general store, or the defaults until it exists.
#pragma once

#include "sync/service.h"

#include <set>

namespace datasync {

class LibraryList {
public:
    static constexpr char group[] = "library-list";

    LibraryList(Host& host, Service& service, const std::shared_ptr<SettingStore>& store)
        : host_(host), service_(service), store_(store) {}

    void addDefault(const std::string& providerId) { defaults_.insert(providerId); }
    void clearDefaults() { defaults_.clear(); }

    bool isEnabled(const std::string& providerId) const;
    bool setEnabled(const std::string& providerId, bool enabled);

    /// True when a request started; the host is told after its reply.
    bool sync();
    void collectPending(std::vector<PendingChange>& pending);

private:
    Host& host_;
    Service& service_;
    const std::shared_ptr<SettingStore>& store_;
    std::set<std::string> defaults_;
};

} // namespace datasync
