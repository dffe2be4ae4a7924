#include "settings/audio_settings_screen.h"

#include "account/data_service.h"
#include "platform/background.h"
#include "reader/reader_module.h"
#include "settings/add_voices_screen.h"
#include "settings/lexicon_editor.h"
#include "settings/lexicon_helper.h"
#include "settings/math_settings_screen.h"
#include "settings/skip_settings_screen.h"
#include "settings/voice_settings_screen.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <datasync/reader_settings.h>

namespace lq {
namespace {

constexpr int speedStep = 25;
constexpr int rateStep = 5;

template <typename Screen>
void open() {
    Sheet::present(std::make_unique<Screen>());
}

} // namespace

LQAudioSettignsVC::LQAudioSettignsVC(bool isAudioBook)
    : SettingsSheet(LocalizedString("audioSettings-audio_settings")), model_(LQReaderModule::instance().settings) {
    if (isAudioBook) {
        const auto [slowest, fastest] = LQDataService::minAndMaxAudioSpeed;
        addSlider(
            "audioSettings-audio_speed", {steps(slowest, fastest, speedStep), "%"},
            [] { return LQDataService::instance().getAudioSettings().audioSpeed; },
            [this](int speed) { model_.setAudioSpeed(speed); });
    } else {
        addRateRow(false);
        addRateRow(true);
        addVoiceRows();
        addLexiconRows();
    }
    setAccessibleName(addSwitch("audioSettings-label_playonnav", datasync_lq_settings_getPlayOnNavigate,
                                [this](bool on) { model_.setPlayOnNav(on); }),
                      LocalizedString("audioSettings-acc_playonnav"));
    setAccessibleName(addSwitch("audioSettings-label_playsound", datasync_lq_settings_getPlaySoundOnBookmark,
                                [this](bool on) { model_.setPlaySound(on); }),
                      LocalizedString("audioSettings-acc_playsound"));
    addButton("audioSettings-btn_skippability", open<LQSkippabilityVC>);
    addButton("textSettings-reset_to_default", [this] {
        model_.resetToDefault();
        updateData();
    });
}

void LQAudioSettignsVC::addRateRow(bool downloadedVoice) {
    addSlider("audioSettings-label_rate", {downloadedVoice ? steps(75, 400, rateStep) : steps(0, 100, rateStep), "%"},
              AudioSettingsModel::rate, [](int rate) { AudioSettingsModel::rate() = rate; });
    showLastRowWhile([downloadedVoice] { return AudioSettingsModel::usesDownloadedVoice() == downloadedVoice; });
}

void LQAudioSettignsVC::addVoiceRows() {
    addPicker(
        "audioSettings-voice", [this] { return model_.offerVoices(); }, [this] { return model_.shownVoice(); },
        [this](int row) { model_.chooseVoice(row); });
    const sigc::slot<void(const std::vector<SystemVoice>&)> listed = sigc::track_obj(
        [this](const std::vector<SystemVoice>& voices) {
            model_.setAvailableVoices(voices);
            updateData();
        },
        *this);
    LQReaderModule::instance().speech.listVoices(calledOnMainThread(listed));

    addButton("audioSettings-voice_settings", open<LQVoiceSettingsTableViewController>);
    // These two screens are not offered to readers.
    setShown(addButton("audioSettings-add_voices", open<LQAddVoicesTableViewController>), false);
    setShown(addButton("math-title", open<LQMathSettingsVC>), false);
}

void LQAudioSettignsVC::addLexiconRows() {
    addPicker("audioSettings-lexicon", AudioSettingsModel::lexiconNames, AudioSettingsModel::shownLexicon,
              AudioSettingsModel::chooseLexicon);

    Gtk::Button& create = textButton(LocalizedString("audioSettings-button-new"), [this] {
        askForNewLexicon([this] {
            updateData();
            open<LQVoiceLexiconVC>();
        });
    });
    Gtk::Button& edit = textButton(LocalizedString("audioSettings-button-edit"), open<LQVoiceLexiconVC>);
    Gtk::Button& remove = textButton(LocalizedString("general-remove"), [this] { deleteLexicon(); });
    setAccessibleName(create, LocalizedString("audioSettings-acc_lex_new"));
    setAccessibleName(edit, LocalizedString("audioSettings-acc_lex_edit"));
    setAccessibleName(remove, LocalizedString("audioSettings-acc_lex_remove"));
    addButtons({&create, &edit, &remove});
    keepCurrent([&create, &edit, &remove] {
        const bool selected = !LQLexiconHelper::currentLexicon().empty();
        if (!selected && remove.is_focus())
            create.grab_focus();
        edit.set_sensitive(selected);
        remove.set_sensitive(selected);
    });
}

void LQAudioSettignsVC::deleteLexicon() {
    const auto remove = [this] {
        AudioSettingsModel::removeCurrentLexicon();
        updateData();
    };
    LQAlert::show(LocalizedString("audioSettings-remove_lexicon"),
                  Glib::ustring::compose(LocalizedString("audioSettings-remove_lexicon_msg"),
                                         Glib::ustring(LQLexiconHelper::currentLexicon())),
                  {{"general-cancel"}, {"general-remove", remove}});
}

void LQAudioSettignsVC::willDismiss() {
    LQDataService::instance().saveContext();
    LQReaderModule::instance().settings.setLexicon();
}

} // namespace lq
