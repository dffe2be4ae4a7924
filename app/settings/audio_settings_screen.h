/// The screen on which the reader chooses how the open book sounds.
#pragma once

#include "settings/audio_settings_model.h"
#include "settings/settings_sheet.h"

namespace lq {

class LQAudioSettignsVC final : public SettingsSheet {
public:
    /// A book that plays its own narration has a playback speed in place of the rate, the voice and the lexicon.
    explicit LQAudioSettignsVC(bool isAudioBook);

private:
    void addRateRow(bool downloadedVoice);
    void addVoiceRows();
    void addLexiconRows();
    void deleteLexicon();
    void willDismiss() override;

    AudioSettingsModel model_;
};

} // namespace lq
