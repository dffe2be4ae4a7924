#include "settings/voice_samples.h"

#include "platform/folders.h"
#include "settings/voice_download_manager.h"

namespace lq {

VoiceSamples& VoiceSamples::instance() {
    static VoiceSamples samples;
    return samples;
}

VoiceSamples::VoiceSamples() {
    player_.ended.connect([this] { stop(); });
    LQDownloadManager::sharedInstance().voiceDownloadComplete.connect([this](const CatalogueVoice& voice) {
        if (isPlaying(voice))
            stop();
    });
}

void VoiceSamples::playOrStop(const CatalogueVoice& voice) {
    const bool wasPlaying = isPlaying(voice);
    stop();
    // The sample is fetched here because the player could only take the credentials within its address.
    const auto play = [this, voice](const HttpResponse& response) {
        if (!isPlaying(voice))
            return;
        const std::filesystem::path file = cacheFolder() / "voice-sample.mp3";
        if (!response.isOk() || !replaceFile(file, response.body) || !player_.playFile(file))
            stop();
    };
    if (!wasPlaying && sendHttpRequest(VoiceServer::configured().requestFor(voice.id + ".mp3", "samples/"), play)) {
        playing_ = voice.vocalizerId;
        changed();
    }
}

void VoiceSamples::stop() {
    player_.stop();
    playing_.reset();
    changed();
}

} // namespace lq
