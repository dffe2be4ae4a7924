/// The rules of the audio settings: the voices on offer, the choice of a lexicon, and the reset. Its screen owns it,
/// and it belongs to the main thread.
#pragma once

#include "platform/utterance.h"
#include "reader/reader_settings.h"

namespace lq {

class AudioSettingsModel {
public:
    explicit AudioSettingsModel(ReaderSettings& book) : book_(book) {}

    /// Downloaded voices have a rate of their own, on another scale.
    static bool usesDownloadedVoice();
    static int& rate();
    void setAudioSpeed(int percent);
    void setPlayOnNav(bool on);
    void setPlaySound(bool on);

    void setAvailableVoices(std::vector<SystemVoice> voices) {
        availableVoices_ = std::move(voices);
        voicesListed_ = true;
    }

    /// The names from which `chooseVoice` picks. A synthesiser may have a hundred variants of every voice, so variants
    /// are offered for the chosen language only.
    std::vector<std::string> offerVoices();
    std::string shownVoice() const;
    void chooseVoice(int row);

    /// The first text stands for no lexicon.
    static std::vector<std::string> lexiconNames();
    static std::string shownLexicon();
    static void chooseLexicon(int row);
    /// Then the first lexicon that is left is selected.
    static void removeCurrentLexicon();

    /// The voice and the lexicon stay.
    void resetToDefault();

private:
    ReaderSettings& book_;
    std::vector<SystemVoice> availableVoices_;
    bool voicesListed_ = false;
    std::vector<SystemVoice> offeredVoices_;
};

} // namespace lq
