#include "account/identity.h"

#include "account/data_sync_queue.h"
#include "account/file_troubles.h"
#include "account/unsaved_changes.h"
#include "platform/configuration.h"
#include "platform/folders.h"
#include "platform/main_thread.h"
#include "platform/secrets.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>
#include <glib.h>
#include <glibmm/convert.h>

namespace lq::QIDHelper {
namespace {

std::filesystem::path userFile(const std::string& prefix, const std::string& suffix) {
    return documentsFolder() / safeFileName(prefix + getUserID() + suffix);
}

/// What the reader calls the file's contents.
std::string contentsOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    for (const auto& [prefix, key] : {std::pair{"settings_", "storage-file_settings"},
                                      {"dataSync_", "storage-file_places"},
                                      {"bm_", "storage-file_bookmarks"},
                                      {"all.json", "storage-file_waiting_bookmarks"}}) {
        if (name.starts_with(prefix))
            return LocalizedString(key);
    }
    return LocalizedString("storage-file_other");
}

/// Tells the reader of a file that could not be read as it stood, once the window is up.
void tellOfFileTrouble(const char* path, int trouble, int error) {
    const std::filesystem::path file = path;
    postToMainThread([file, trouble, error] {
        if (trouble == DATASYNC_FILE_UNREADABLE)
            return fileTroubles::tellUnreadable(contentsOf(file), file, error);
        const std::string shown = Glib::filename_display_name(file.string());
        fileTroubles::tell(Glib::ustring::compose(
            LocalizedString(trouble == DATASYNC_FILE_RECOVERED ? "storage-file_recovered" : "storage-file_lost"),
            contentsOf(file), shown));
    });
}

/// A change of the reading settings that the disk would not take is kept, tried again, and asked of at a quit.
void tellOfSettingsWrite(bool saved) {
    static constexpr char owner[] = "reading settings";
    postToMainThread([saved] {
        if (saved)
            return unsaved::resolve(owner);
        unsaved::report(owner, {"storage-settings_not_saved", "storage-saved_again"},
                        [] { return datasync_lq_settings_saveOwed(); });
    });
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
    datasync_lumenquill_setFileTroubleCallback(tellOfFileTrouble);
    datasync_lumenquill_loadPreferences(userFile("preferences_", ".json").c_str());
    LQDataSyncQueue::start();
    datasync_lumenquill_loadStore(getDataSyncFile().c_str());
    datasync_lq_bookmarks_setFolder(getDataSyncBookmarksDir().c_str());
    datasync_lumenquill_syncProviderList();
    datasync_lq_settings_setSaveCallback(tellOfSettingsWrite);
    datasync_lq_settings_sync(userFile("settings_", ".json").c_str());
}

void saveDataSyncStore() {
    static constexpr char owner[] = "data-sync store";
    static constexpr char failureKey[] = "storage-reading_not_saved";
    // The file is written beside the screens, which would otherwise wait for the disk each second that a book plays.
    const datasync_SaveCompletion saved = [](bool written, void*) {
        postToMainThread([written] {
            if (written) {
                unsaved::resolve(owner);
            } else {
                g_warning("Could not save %s", getDataSyncFile().c_str());
                // The retry saves the store as it stands then, and the answer to that save is its verdict.
                unsaved::report(owner, {failureKey, "storage-saved_again"}, [] {
                    saveDataSyncStore();
                    return false;
                });
            }
            unsaved::verdictArrived(owner);
        });
    };
    unsaved::expectVerdict(owner, failureKey);
    datasync_lumenquill_saveStoreLater(getDataSyncFile().c_str(), saved, nullptr);
}

void finishSaving() {
    datasync_lumenquill_finishSaving();
}

} // namespace lq::QIDHelper
