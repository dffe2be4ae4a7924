#include "settings/routes.h"

namespace lq {

void openTextSettings() {}
void openAudioSettings(bool) {}
void openVoiceLexicon(const std::string&) {}

} // namespace lq
