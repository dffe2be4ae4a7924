#include "settings/math_settings_screen.h"

#include "reader/reader_module.h"
#include "settings/language_names.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <datasync/reader_settings.h>
#include <gtkmm/frame.h>
#include <gtkmm/radiobutton.h>
#include <ust/math.h>

#include <sstream>

namespace lq {
namespace {

struct MathGroup {
    const char* nameKey;
    int (*count)();
    int (*get)();
    bool (*store)(int);
    bool (*send)(int);
};

constexpr MathGroup groups[] = {
    {"math-speech_style", datasync_lq_settings_getMathSpeechStyleCount, datasync_lq_settings_getMathSpeechStyle,
     datasync_lq_settings_setMathSpeechStyle, ust_reader_math_setSpeechStyle},
    {"math-verbosity", datasync_lq_settings_getMathVerbosityCount, datasync_lq_settings_getMathVerbosity,
     datasync_lq_settings_setMathVerbosity, ust_reader_math_setSpeechVerbosity},
    {"math-impairment", datasync_lq_settings_getMathImpairmentCount, datasync_lq_settings_getMathImpairment,
     datasync_lq_settings_setMathImpairment, ust_reader_math_setImpairment},
    {"math-chemistry", datasync_lq_settings_getMathChemistryCount, datasync_lq_settings_getMathChemistry,
     datasync_lq_settings_setMathChemistry, ust_reader_math_setChemistry},
};

} // namespace

LQMathSettingsVC::LQMathSettingsVC() : SettingsSheet(LocalizedString("math-title"), "general-back") {
    addLanguages();
    for (const MathGroup& group : groups) {
        std::vector<std::string> texts;
        for (int row = 0; row < group.count(); ++row)
            texts.push_back(LocalizedString(group.nameKey + ('-' + std::to_string(row))));
        addGroup(group.nameKey, texts, group.get(), [&group](int row) {
            group.send(row);
            group.store(row);
        });
    }
}

void LQMathSettingsVC::addLanguages() {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    std::istringstream list(ust_reader_math_getLanguages());
    for (std::string code; std::getline(list, code, ',');) {
        codes.push_back(code);
        names.push_back(languageName(code));
    }
    const auto current = std::find(codes.begin(), codes.end(), datasync_lq_settings_getMathLanguage()) - codes.begin();
    addGroup("bookMetaData-language", names, static_cast<int>(current), [codes](int row) {
        ust_reader_math_setLanguage(codes[row].c_str());
        datasync_lq_settings_setMathLanguage(codes[row].c_str());
    });
}

void LQMathSettingsVC::addGroup(const std::string& nameKey, const std::vector<std::string>& texts, int current,
                                std::function<void(int)> choose) {
    auto& choices = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    choices.set_border_width(controlSpacing);
    // One button of a group is always active: this unseen one, while none of the others is.
    auto& none = *Gtk::make_managed<Gtk::RadioButton>();
    setShown(none, false);
    choices.add(none);
    for (int row = 0; row < std::ssize(texts); ++row) {
        auto& choice = *Gtk::make_managed<Gtk::RadioButton>(texts[row]);
        choice.join_group(none);
        choice.set_active(row == current);
        choice.signal_toggled().connect([this, &choice, row, choose] {
            if (!choice.get_active())
                return;
            choose(row);
            isDirty_ = true;
        });
        choices.add(choice);
    }
    auto& frame = *Gtk::make_managed<Gtk::Frame>(LocalizedString(nameKey));
    frame.add(choices);
    addWideRow(frame);
}

void LQMathSettingsVC::willDismiss() {
    if (isDirty_)
        LQReaderModule::instance().audioEngine.stopAudio();
}

} // namespace lq
