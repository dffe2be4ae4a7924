#include <ust/speech.h>

#include "api/open_book.h"
#include "audio/tts_engine.h"

using namespace ust;

namespace {

/// False, without the action, when the open book is not being read by speech.
template <class Action>
bool withSpeech(Action action) {
    return guarded(false, [&] {
        const auto engine = currentEngineAs<TTSEngine>();
        if (engine)
            action(*engine);
        return engine != nullptr;
    });
}

std::string& lexiconText() {
    static std::string text;
    return text;
}

} // namespace

void ust_reader_tts_setType(int type) {
    guarded(false, [&] {
        reader().setTTSType(type);
        return true;
    });
}

void ust_reader_tts_external_setOnSpeak(ust_reader_tts_OnSpeak hook) {
    reader().callbacks.speak.set(hook);
}

const char* ust_reader_tts_external_getLanguage() {
    const char* language = "";
    withSpeech([&](const TTSEngine& engine) { language = engine.utteranceLanguage().c_str(); });
    return language;
}

void ust_reader_tts_external_setOnStop(ust_reader_tts_OnStop hook) {
    reader().callbacks.stopSpeaking.set(hook);
}

void ust_reader_tts_external_onMarker(unsigned marker) {
    withSpeech([&](TTSEngine& engine) { engine.onMarker(marker); });
}

void ust_reader_tts_external_onStopped() {
    withSpeech([](TTSEngine& engine) { engine.onStopped(); });
}

void ust_reader_tts_external_setOnWordsReady(ust_reader_tts_OnWordsReady hook) {
    reader().callbacks.wordsReady.set(hook);
    withSpeech([&](TTSEngine& engine) { reader().giveWordsReady(engine); });
}

void ust_reader_tts_external_onWordsFound() {
    withSpeech([](TTSEngine& engine) { engine.onWordsFound(); });
}

void ust_reader_tts_external_addLexiconWord(const char* word, const char* replacement) {
    // Kept also while the narration reads, for the speech that may take over from it.
    guarded(false, [&] {
        reader().lexicon.add(fromHost(word), fromHost(replacement));
        return true;
    });
    withSpeech([&](TTSEngine& engine) {
        engine.lexicon.add(fromHost(word), fromHost(replacement));
        engine.resyncIfPlaying();
    });
}

void ust_reader_tts_external_clearLexicon() {
    guarded(false, [] {
        reader().lexicon.clear();
        return true;
    });
    withSpeech([](TTSEngine& engine) {
        engine.lexicon.clear();
        engine.resyncIfPlaying();
    });
}

bool ust_reader_tts_external_applyLexicon(const char* text) {
    return withSpeech([&](TTSEngine& engine) { lexiconText() = engine.lexicon.apply(fromHost(text)); });
}

const char* ust_reader_tts_external_getLexiconText() {
    return lexiconText().c_str();
}
