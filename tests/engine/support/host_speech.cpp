#include "engine/support/host_speech.h"

#include <ust/speech.h>

namespace test {
namespace {

HostSpeech* current = nullptr;

} // namespace

void speakInto(HostSpeech& speech) {
    current = &speech;
    speech = {};
    ust_reader_tts_setType(ust_reader_tts_typeExternal);
    ust_reader_tts_external_setOnSpeak([](const char* text, const unsigned* table, const unsigned*) {
        current->spoken.emplace_back(text);
        current->languages.emplace_back(ust_reader_tts_external_getLanguage());
        while (*table != UST_END_OF_MARKERS)
            current->markers.push_back(*table++);
    });
    ust_reader_tts_external_setOnStop([] {
        current->markers.clear();
        ust_reader_tts_external_onStopped();
    });
}

} // namespace test
