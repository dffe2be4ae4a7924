#include "account/identity.h"

#include "account/data_sync_queue.h"
#include "account/unsaved_changes.h"
#include "platform/configuration.h"
#include "platform/folders.h"
#include "platform/secrets.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>
#include <glib.h>

namespace lq::QIDHelper {
namespace {

std::filesystem::path userFile(const std::string& prefix, const std::string& suffix) {
    return documentsFolder() / safeFileName(prefix + getUserID() + suffix);
}

} // namespace

std::string getUserID() {
    const std::string user = configuredValue("account", "user");
    return user.empty() ? user : safeFileName(user);
}

std::string retrieveTokenForService(const std::string& serviceId) {
    // A locked keyring asks for its password at every look.
    static std::map<std::string, std::string> tokens;
    const auto [token, isNew] = tokens.try_emplace(serviceId);
    if (isNew && !getUserID().empty())
        token->second = trimmed(Secrets::load("token-for-service-" + serviceId).value_or(""));
    return token->second;
}

std::filesystem::path getDataSyncFile() {
    return userFile("dataSync_", ".json");
}

std::filesystem::path getDataSyncBookmarksDir() {
    const std::filesystem::path folder = userFile("bookmarks_", "") / "";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

void loadDataSyncStores() {
    datasync_lumenquill_loadPreferences(userFile("preferences_", ".json").c_str());
    LQDataSyncQueue::start();
    datasync_lumenquill_loadStore(getDataSyncFile().c_str());
    datasync_lq_bookmarks_setFolder(getDataSyncBookmarksDir().c_str());
    datasync_lumenquill_syncProviderList();
    datasync_lq_settings_sync(userFile("settings_", ".json").c_str());
}

void saveDataSyncStore() {
    const auto save = [] { return datasync_lumenquill_saveStore(getDataSyncFile().c_str()); };
    if (save())
        return;
    g_warning("Could not save %s", getDataSyncFile().c_str());
    unsaved::report("data-sync store", {"storage-reading_not_saved", "storage-saved_again"}, save);
}

} // namespace lq::QIDHelper
