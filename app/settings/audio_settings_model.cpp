#include "settings/audio_settings_model.h"

#include "account/data_service.h"
#include "settings/language_names.h"
#include "settings/lexicon_helper.h"
#include "shell/localization.h"

#include <datasync/reader_settings.h>
#include <glib.h>
#include <ust/speech.h>

#include <algorithm>

namespace lq {
namespace {

LQDataService& data() {
    return LQDataService::instance();
}

std::string displayName(const SystemVoice& voice) {
    return voice.name + ", " + languageName(voice.language);
}

bool hasChosenLanguage(const SystemVoice& voice) {
    return g_ascii_strcasecmp(voice.language.c_str(), data().selectedVoice().language.c_str()) == 0;
}

} // namespace

bool AudioSettingsModel::usesDownloadedVoice() {
    return data().getAudioSettings().voiceType == "paid";
}

int& AudioSettingsModel::rate() {
    VoiceSettings& settings = data().getVoiceSettings();
    return usesDownloadedVoice() ? settings.paidRate : settings.rate;
}

void AudioSettingsModel::setAudioSpeed(int percent) {
    data().getAudioSettings().audioSpeed = percent;
    book_.setAudioSpeed(percent);
}

void AudioSettingsModel::setPlayOnNav(bool on) {
    datasync_lq_settings_setPlayOnNavigate(on);
    book_.playOnNavigate = on;
}

void AudioSettingsModel::setPlaySound(bool on) {
    datasync_lq_settings_setPlaySoundOnBookmark(on);
    book_.playSoundOnBookmark = on;
}

std::vector<std::string> AudioSettingsModel::offerVoices() {
    offeredVoices_.clear();
    std::ranges::copy_if(availableVoices_, std::back_inserter(offeredVoices_), [](const SystemVoice& voice) {
        const bool isVariant = voice.name.find('+') != std::string::npos;
        return !isVariant || hasChosenLanguage(voice);
    });
    std::vector<std::string> names;
    std::ranges::transform(offeredVoices_, std::back_inserter(names), displayName);
    return names;
}

std::string AudioSettingsModel::shownVoice() const {
    if (!voicesListed_ && !usesDownloadedVoice())
        return LocalizedString("audioSettings-voices_loading");
    if (usesDownloadedVoice() || availableVoices_.empty())
        return data().currentVoice().name;
    auto shown = std::ranges::find(availableVoices_, data().selectedVoice());
    // Without the voice itself, the synthesiser goes by the language.
    if (shown == availableVoices_.end())
        shown = std::ranges::find_if(availableVoices_, hasChosenLanguage);
    return displayName(shown == availableVoices_.end() ? availableVoices_.front() : *shown);
}

void AudioSettingsModel::chooseVoice(int row) {
    data().selectedVoice() = offeredVoices_.at(row);
    data().getAudioSettings().voiceType = "free";
    data().saveContext();
    ust_reader_tts_setType(ust_reader_tts_typeExternal);
}

std::vector<std::string> AudioSettingsModel::lexiconNames() {
    std::vector<std::string> names{LocalizedString("audioSettings-no_lexicon")};
    for (const std::string& name : LQLexiconHelper::getAllLexiconNames()) {
        if (std::ranges::find(names, name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::string AudioSettingsModel::shownLexicon() {
    const std::string name = LQLexiconHelper::currentLexicon();
    return name.empty() ? LocalizedString("audioSettings-no_lexicon") : name;
}

void AudioSettingsModel::chooseLexicon(int row) {
    const std::vector<std::string> names = lexiconNames();
    LQLexiconHelper::setCurrentLexicon(row > 0 && row < std::ssize(names) ? names[row] : "");
}

void AudioSettingsModel::removeCurrentLexicon() {
    LQLexiconHelper::deleteVoiceLexicon(LQLexiconHelper::currentLexicon());
    chooseLexicon(1);
}

void AudioSettingsModel::resetToDefault() {
    setAudioSpeed(AudioSettings().audioSpeed);
    data().getVoiceSettings() = {};
    data().saveContext();
    datasync_lq_settings_resetAudioSettings();
    book_.playOnNavigate = datasync_lq_settings_getPlayOnNavigate();
    book_.playSoundOnBookmark = datasync_lq_settings_getPlaySoundOnBookmark();
}

} // namespace lq
