/// Plays the samples of downloadable voices, one at a time. It belongs to the main thread.
#pragma once

#include "platform/sound_player.h"
#include "settings/voice_catalogue.h"

#include <optional>

namespace lq {

class VoiceSamples {
public:
    /// A sample plays on when its screen has closed.
    static VoiceSamples& instance();

    bool isPlaying(const CatalogueVoice& voice) const { return playing_ == voice.vocalizerId; }
    void playOrStop(const CatalogueVoice& voice);

    sigc::signal<void()> changed;

private:
    VoiceSamples();
    void stop();

    SoundPlayer player_;
    std::optional<std::string> playing_;
};

} // namespace lq
