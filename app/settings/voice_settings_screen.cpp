#include "settings/voice_settings_screen.h"

#include "reader/reader_module.h"
#include "shell/localization.h"
#include "shell/widgets.h"

namespace lq {

LQVoiceSettingsTableViewController::LQVoiceSettingsTableViewController()
    : SettingsSheet(LocalizedString("audioSettings-voice_settings"), "general-back"),
      shown_(LQDataService::instance().getVoiceSettings()) {
    constexpr double secondsPerPauseStep = 0.2;
    addValue("audioSettings-label_pitch", {steps(50, 200, 5), "%"}, shown_.pitch);
    addValue("audioSettings-label_volume", {steps(0, 100, 5), "%"}, shown_.volume);
    addValue("audioSettings-label_pause", {steps(0, 9, 1), " s", secondsPerPauseStep}, shown_.pause);

    const std::string sample = LocalizedString("audioSettings-label_test_text");
    auto& test = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    test.pack_start(wrappingLabel(sample));
    test.pack_end(iconButton("media-playback-start-symbolic", "audioSettings-acc_test_button",
                             [this, sample] {
                                 saveValues();
                                 LQReaderModule::instance().speech.testPlayActiveTTS(sample);
                             }),
                  Gtk::PACK_SHRINK);
    addWideRow(test);
    stopSamplesOnLeaving();
}

void LQVoiceSettingsTableViewController::addValue(const std::string& nameKey, SliderValues values, int& value) {
    addSlider(
        nameKey, std::move(values), [&value] { return value; }, [&value](int moved) { value = moved; });
}

void LQVoiceSettingsTableViewController::saveValues() {
    VoiceSettings& stored = LQDataService::instance().getVoiceSettings();
    stored.pitch = shown_.pitch;
    stored.volume = shown_.volume;
    stored.pause = shown_.pause;
    LQDataService::instance().saveContext();
}

} // namespace lq
