/// The screen that lists the downloadable voices by language, to be heard, downloaded and removed. A download goes on
/// when it closes.
#pragma once

#include "settings/settings_sheet.h"
#include "settings/voice_download_manager.h"
#include "shell/notifications.h"

namespace lq {

class LQAddVoicesTableViewController final : public SettingsSheet {
public:
    LQAddVoicesTableViewController();

private:
    void fetchVoiceCatalogue();
    void showVoices();
    void addVoice(const CatalogueVoice& voice);
    Gtk::Widget& description(const CatalogueVoice& voice);
    bool isDownloading(const CatalogueVoice& voice) const;
    void downloadRemoveVoice(const CatalogueVoice& voice);

    LQDownloadManager& downloads_ = LQDownloadManager::sharedInstance();
    Subscriptions subscriptions_;
};

} // namespace lq
