#include <ust/playback.h>

#include "api/open_book.h"
#include "audio/buffered_audio_engine.h"

using namespace ust;

namespace {

/// Running narration starts again, so that the new value is heard at once.
bool changeNarration(bool (BufferedAudioEngine::*set)(double), double value) {
    const auto engine = currentEngineAs<BufferedAudioEngine>();
    return engine && engine->resyncIfPlaying() && (*engine.*set)(value);
}

} // namespace

bool ust_reader_playback_play() {
    return guarded(false, [] {
        const auto engine = currentEngineAs<PlaybackEngine>();
        if (!engine || engine->isPlaying())
            return false;
        reader().updateHistory(engine->getPosition());
        engine->startPlaying();
        return true;
    });
}

bool ust_reader_playback_stop() {
    return guarded(false, [] {
        const auto engine = currentEngineAs<PlaybackEngine>();
        if (!engine || !engine->isPlaying())
            return false;
        reader().onPlaybackStop();
        engine->stopPlaying();
        return true;
    });
}

bool ust_reader_playback_isPlaying() {
    const auto engine = currentEngineAs<PlaybackEngine>();
    return engine && engine->isPlaying();
}

bool ust_reader_playback_isAtEnd() {
    const auto engine = currentEngineAs<PlaybackEngine>();
    return engine && engine->isAtEnd();
}

void ust_reader_playback_setOnChanged(void (*callback)(bool)) {
    reader().callbacks.playbackState.set(callback);
}

void ust_reader_playback_setOnSoundMissing(void (*callback)()) {
    reader().callbacks.soundMissing.set(callback);
}

bool ust_reader_playback_isSoundMissing() {
    const DocumentPtr document = reader().document();
    return document && document->soundMissing;
}

bool ust_reader_playback_setAudioSpeed(double factor) {
    return changeNarration(&BufferedAudioEngine::setAudioSpeed, factor);
}

double ust_reader_playback_getAudioSpeed() {
    const auto engine = currentEngineAs<BufferedAudioEngine>();
    return engine ? engine->getAudioSpeed() : 0;
}

bool ust_reader_playback_setTimeSyncAdvance(double seconds) {
    return changeNarration(&BufferedAudioEngine::setTimeSyncAdvance, seconds);
}

double ust_reader_playback_getTimeSyncAdvance() {
    const auto engine = currentEngineAs<BufferedAudioEngine>();
    return engine ? engine->getTimeSyncAdvance() : 0;
}

void ust_reader_playback_setSkipItem(int item, bool skip) {
    const auto engine = currentEngineAs<PlaybackEngine>();
    if (const auto kind = classOfSkipItem(item); engine && kind)
        engine->setSkipItem(*kind, skip);
}
