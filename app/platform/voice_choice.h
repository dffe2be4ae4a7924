/// Which of the synthesiser's voices speaks a text of a given language. Languages are BCP 47 tags, compared without
/// regard to case, with "_" taken for "-". Plain functions for any thread.
#pragma once

#include "platform/utterance.h"

#include <string_view>
#include <vector>

namespace lq {

/// Whether a text of that language is the voice's to speak: one whose language is not known, or one of the voice's
/// own language by its primary subtag, as "en-US" is for an "en-GB" voice.
bool speaksLanguage(const SystemVoice& voice, std::string_view language);

/// The chosen voice where it speaks the language, or where none of the list does. Otherwise the synthesiser's own
/// voice for the language, named by the language alone: as the list gives it where it lists the language, or else
/// its primary subtag, which the synthesiser takes to mean its own choice among the regions that it has.
SystemVoice voiceForLanguage(const SystemVoice& chosen, std::string_view language,
                             const std::vector<SystemVoice>& voices);

} // namespace lq
