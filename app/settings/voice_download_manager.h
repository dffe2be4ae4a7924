/// Installs and removes downloaded voices, one at a time. It belongs to the main thread, where its signals arrive; the
/// files are fetched and checked on a thread of its own.
#pragma once

#include "account/data_service.h"
#include "settings/voice_catalogue.h"

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <thread>

namespace lq {

/// Why a voice was not installed, as far as the reader is told.
enum class VoiceFailure { Other, ServerStoppedAnswering, TooLarge };

class LQDownloadManager : public sigc::trackable {
public:
    /// This one also tells the reader and the account service how each download ended.
    static LQDownloadManager& sharedInstance();

    LQDownloadManager(VoiceServer server, std::filesystem::path folder, LQDataService& records)
        : server_(std::move(server)), folder_(std::move(folder)), records_(records) {}

    /// Ends in one of the two signals below, never within the call. Nothing happens while another download runs.
    void download(const CatalogueVoice& voice);
    /// The voice that is being downloaded, if any.
    const std::optional<CatalogueVoice>& running() const { return running_; }
    int percentDone() const { return percentDone_; }

    bool isInstalled(const CatalogueVoice& voice) const;
    void remove(const CatalogueVoice& voice);

    sigc::signal<void()> progressed;
    /// Both files have been verified and stored, and the voice is the current one.
    sigc::signal<void(const CatalogueVoice&)> voiceDownloadComplete;
    /// Nothing of the download is left.
    sigc::signal<void(VoiceFailure)> failed;

private:
    bool mayInstall(const CatalogueVoice& voice) const;
    void onProgress(int percent);
    /// None when the voice was stored.
    void onEnded(std::optional<VoiceFailure> failure);

    const VoiceServer server_;
    const std::filesystem::path folder_;
    LQDataService& records_;
    std::optional<CatalogueVoice> running_;
    int percentDone_ = 0;
    std::jthread worker_;
};

} // namespace lq
