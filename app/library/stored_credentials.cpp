#include "library/stored_credentials.h"

#include "account/data_sync_queue.h"
#include "account/identity.h"

#include <datasync/datasync.h>

namespace lq {
namespace {

constexpr char group[] = "provider-credentials";

std::optional<std::string> storedValue(const std::string& providerId, const char* key) {
    char* found = nullptr;
    if (!datasync_lumenquill_getSettingValue(group, providerId.c_str(), key, &found, DATASYNC_ENCODING_SCRAMBLED))
        return {};
    std::string value = found;
    datasync_lumenquill_freeValue(&found);
    return value;
}

} // namespace

void fetchStoredCredentials(const std::string& providerId, sigc::slot<void(const Credentials&)> found) {
    if (!datasync_lumenquill_isSyncEnabled(true))
        return;
    LQDataSyncQueue::syncWith(group, providerId, [providerId, found](bool) {
        QIDHelper::saveDataSyncStore();
        const auto user = storedValue(providerId, "username");
        const auto password = storedValue(providerId, "password");
        if (user && password)
            found({*user, *password});
    });
}

void storeCredentials(const std::string& providerId, const Credentials& credentials) {
    if (!datasync_lumenquill_isSyncEnabled(true))
        return;
    const char* name = providerId.c_str();
    datasync_lumenquill_addSetting(group, name);
    datasync_lumenquill_setSettingValue(group, name, "username", credentials.user.c_str(), DATASYNC_ENCODING_SCRAMBLED);
    datasync_lumenquill_setSettingValue(group, name, "password", credentials.password.c_str(),
                                        DATASYNC_ENCODING_SCRAMBLED);
    // Other devices expect the key.
    datasync_lumenquill_setSettingValue(group, name, "salt", "not used yet", DATASYNC_ENCODING_PLAIN);
    LQDataSyncQueue::syncWith(group, providerId, [](bool) { QIDHelper::saveDataSyncStore(); });
}

} // namespace lq
