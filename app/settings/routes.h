/// The ways from the reading screen to its settings. They belong to the main thread.
#pragma once

#include <string>

namespace lq {

void openTextSettings();
/// `fullControls` for a spoken book, as against a narrated one.
void openAudioSettings(bool fullControls);
void openVoiceLexicon(const std::string& word);

} // namespace lq
