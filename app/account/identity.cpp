#include "account/identity.h"

#include "platform/folders.h"

#include <datasync/datasync.h>
#include <glib.h>

namespace lq::QIDHelper {
namespace {

std::filesystem::path userFile(const std::string& prefix, const std::string& suffix) {
    return documentsFolder() / safeFileName(prefix + getUserID() + suffix);
}

} // namespace

std::string getUserID() {
    return {};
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
    datasync_lumenquill_loadStore(getDataSyncFile().c_str());
    datasync_lq_bookmarks_setFolder(getDataSyncBookmarksDir().c_str());
    datasync_lq_settings_sync(userFile("settings_", ".json").c_str());
}

void saveDataSyncStore() {
    if (!datasync_lumenquill_saveStore(getDataSyncFile().c_str()))
        g_warning("Could not save %s", getDataSyncFile().c_str());
}

} // namespace lq::QIDHelper
