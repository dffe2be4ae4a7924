/// The ways from the reading screen to the settings of the open book. They belong to the main thread.
#pragma once

#include <string>

namespace lq {

void openTextSettings();

/// The full controls are those of synthetic speech; the others suit recorded narration.
void openAudioSettings(bool fullControls);

/// Opens the selected lexicon with a word from the book, first asking for a new lexicon when none is selected.
void openVoiceLexicon(const std::string& word);

} // namespace lq
