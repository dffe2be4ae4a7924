#include "settings/voice_download_manager.h"

#include "account/server_manager.h"
#include "platform/background.h"
#include "platform/folders.h"
#include "platform/http_download.h"
#include "shell/alert.h"
#include "shell/localization.h"

#include <glibmm/checksum.h>
#include <ust/zip.h>

#include <fstream>

namespace lq {
namespace {

namespace fs = std::filesystem;

/// The folder also holds the reader's stores, which no catalogue entry may name.
bool isVoiceFileName(const std::string& name, std::string_view extension) {
    return name.ends_with(extension) && !name.starts_with('.') && name.find_first_of("/\\") == std::string::npos;
}

/// A file that gets its name only once it has been verified, and is otherwise deleted.
class IncomingFile {
public:
    explicit IncomingFile(const fs::path& destination)
        : destination_(destination), partial_(destination.string() + ".part") {}
    ~IncomingFile() {
        std::error_code error;
        fs::remove(partial_, error);
    }

    /// None when the file arrived whole and as its checksum says.
    std::optional<VoiceFailure> fetch(HttpRequest request, const std::string& checksum, std::stop_token stop,
                                      const std::function<void(int percent)>& progress) {
        // A voice is no larger than a book may be.
        request.mostBytes = ust_zip_bookLimits().largestTotal;
        std::ofstream file(partial_, std::ios::binary);
        Glib::Checksum digest(Glib::Checksum::CHECKSUM_MD5);
        std::uint64_t received = 0;
        int reported = 0;
        const DownloadOutcome arrived =
            downloadHttp(request, stop, [&](std::string_view bytes, std::uint64_t expected) {
                digest.update(reinterpret_cast<const guchar*>(bytes.data()), std::ssize(bytes));
                received += bytes.size();
                if (const int percent =
                        expected == 0 ? 0 : static_cast<int>(std::min(received, expected) * 100 / expected);
                    percent != reported)
                    progress(reported = percent);
                return file.write(bytes.data(), std::ssize(bytes)).good();
            });
        file.close();
        if (arrived.timedOut)
            return VoiceFailure::ServerStoppedAnswering;
        if (arrived.tooLarge)
            return VoiceFailure::TooLarge;
        if (!arrived || !file || digest.get_string() != checksum)
            return VoiceFailure::Other;
        return std::nullopt;
    }

    bool store() {
        std::error_code error;
        fs::rename(partial_, destination_, error);
        return !error;
    }

private:
    const fs::path destination_;
    const fs::path partial_;
};

/// None when both files are stored.
std::optional<VoiceFailure> fetchVoice(const VoiceServer& server, const CatalogueVoice& voice, const fs::path& folder,
                                       std::stop_token stop, const std::function<void(int)>& progress) {
    IncomingFile dat(folder / voice.datFile);
    IncomingFile hdr(folder / voice.hdrFile);
    if (const auto failure = dat.fetch(server.requestFor(voice.datFile), voice.datChecksum, stop, progress))
        return failure;
    if (const auto failure = hdr.fetch(server.requestFor(voice.hdrFile), voice.hdrChecksum, stop, [](int) {}))
        return failure;
    if (!dat.store())
        return VoiceFailure::Other;
    if (hdr.store())
        return std::nullopt;
    std::error_code error;
    fs::remove(folder / voice.datFile, error);
    return VoiceFailure::Other;
}

std::string textOf(VoiceFailure failure) {
    switch (failure) {
    case VoiceFailure::ServerStoppedAnswering:
        return LocalizedString("addVoices-download_timeout");
    case VoiceFailure::TooLarge:
        return LocalizedString("addVoices-download_tooLarge");
    case VoiceFailure::Other:
        break;
    }
    return "There was a problem with the download. Please retry.";
}

void announceOutcomes(LQDownloadManager& manager) {
    manager.voiceDownloadComplete.connect([](const CatalogueVoice& voice) {
        LQServerManager::saveVoiceDownloaded();
        LQAlert::showOK(LocalizedString("addVoices-download_voice_finished"), voice.name);
    });
    manager.failed.connect([](VoiceFailure failure) { LQAlert::showOK("Error", textOf(failure)); });
}

} // namespace

LQDownloadManager& LQDownloadManager::sharedInstance() {
    static LQDownloadManager manager(VoiceServer::configured(), documentsFolder(), LQDataService::instance());
    static std::once_flag announcing;
    std::call_once(announcing, announceOutcomes, manager);
    return manager;
}

void LQDownloadManager::download(const CatalogueVoice& voice) {
    if (running_)
        return;
    running_ = voice;
    percentDone_ = 0;
    const auto ended = calledOnMainThread(
        sigc::slot<void(std::optional<VoiceFailure>)>(sigc::mem_fun(*this, &LQDownloadManager::onEnded)));
    if (!mayInstall(voice)) {
        ended(VoiceFailure::Other);
        return;
    }
    const auto progress =
        calledOnMainThread(sigc::slot<void(int)>(sigc::mem_fun(*this, &LQDownloadManager::onProgress)));
    worker_ = std::jthread([this, voice, progress, ended](std::stop_token stop) {
        ended(fetchVoice(server_, voice, folder_, stop, progress));
    });
}

bool LQDownloadManager::mayInstall(const CatalogueVoice& voice) const {
    const auto ownsAFile = [&voice](const DownloadedVoice& other) {
        return other.vocalizerId != voice.vocalizerId &&
               (other.datFile == voice.datFile || other.hdrFile == voice.hdrFile);
    };
    return !voice.name.empty() && isVoiceFileName(voice.datFile, ".dat") && isVoiceFileName(voice.hdrFile, ".hdr") &&
           std::ranges::none_of(records_.downloadedVoices(), ownsAFile);
}

void LQDownloadManager::onProgress(int percent) {
    percentDone_ = percent;
    progressed();
}

void LQDownloadManager::onEnded(std::optional<VoiceFailure> failure) {
    const CatalogueVoice voice = *std::exchange(running_, std::nullopt);
    if (failure) {
        failed(*failure);
        return;
    }
    records_.addDownloadedVoice({voice.name, voice.vocalizerId, voice.datFile, voice.hdrFile});
    voiceDownloadComplete(voice);
}

bool LQDownloadManager::isInstalled(const CatalogueVoice& voice) const {
    return std::ranges::count(records_.downloadedVoices(), voice.vocalizerId, &DownloadedVoice::vocalizerId) > 0;
}

void LQDownloadManager::remove(const CatalogueVoice& voice) {
    // The record says which files were installed; the catalogue may name others by now.
    for (const DownloadedVoice& record : records_.downloadedVoices()) {
        if (record.vocalizerId != voice.vocalizerId)
            continue;
        for (const std::string& name : {record.datFile, record.hdrFile}) {
            if (std::error_code error; !fs::remove(folder_ / name, error))
                g_message("Voicefile error when removing file: %s", error ? error.message().c_str() : name.c_str());
        }
    }
    records_.removeVoice(voice.vocalizerId);
}

} // namespace lq
