#include "reader/book_speech.h"

#include "account/data_service.h"
#include "platform/main_thread.h"
#include "reader/reader_module.h"
#include "shell/text_format.h"

#include <ust/speech.h>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr auto pauseUnit = 200ms;
constexpr auto sampleGuard = 500ms;

SpeechStyle chosenStyle() {
    LQDataService& data = LQDataService::instance();
    const VoiceSettings& settings = data.getVoiceSettings();
    return {data.selectedVoice(), settings.rate, settings.pitch, settings.volume};
}

} // namespace

BookSpeech::BookSpeech() : queue_(reading_, {ust_reader_tts_external_onMarker, ust_reader_tts_external_onStopped}) {}

void BookSpeech::registerHooks() {
    ust_reader_tts_external_setOnStop([] { LQReaderModule::instance().speech.queue_.stop(); });
    // The words of a formula are found on a thread of the engine's, so that speech never holds the screens for them.
    ust_reader_tts_external_setOnWordsReady([] { postToMainThread(ust_reader_tts_external_onWordsFound); });
    ust_reader_tts_external_setOnSpeak([](const char* text, const unsigned* markers, const unsigned* sentenceMarkers) {
        const auto pause = LQDataService::instance().getVoiceSettings().pause * pauseUnit;
        LQReaderModule::instance().speech.queue_.speak(text, markers, sentenceMarkers, chosenStyle(), pause,
                                                       textOrEmpty(ust_reader_tts_external_getLanguage()));
    });
    reading_.prepare(chosenStyle());
}

void BookSpeech::testPlayActiveTTS(const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    if (lastTtsSpeak_ && now - *lastTtsSpeak_ < sampleGuard)
        return;
    lastTtsSpeak_ = now;
    testPlayDeviceTTS(text);
}

void BookSpeech::testPlayDeviceTTS(const std::string& text) {
    const bool applied = ust_reader_tts_external_applyLexicon(text.c_str());
    sample_.speak(
        {.text = applied ? textOrEmpty(ust_reader_tts_external_getLexiconText()) : text, .style = chosenStyle()});
}

} // namespace lq
