#include "settings/routes.h"

#include "settings/audio_settings_screen.h"
#include "settings/lexicon_editor.h"
#include "settings/text_settings_screen.h"

namespace lq {

void openTextSettings() {
    Sheet::present(std::make_unique<LQTextSettingsVC>());
}

void openAudioSettings(bool fullControls) {
    Sheet::present(std::make_unique<LQAudioSettignsVC>(!fullControls));
}

void openVoiceLexicon(const std::string& word) {
    const auto openEditor = [word] { Sheet::present(std::make_unique<LQVoiceLexiconVC>(word)); };
    if (LQLexiconHelper::currentLexicon().empty())
        askForNewLexicon(openEditor);
    else
        openEditor();
}

} // namespace lq
