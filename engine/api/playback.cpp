#include <ust/playback.h>

#include "api/open_book.h"
#include "audio/buffered_audio_engine.h"

#include <utility>

using namespace ust;

namespace {

/// Running narration starts again, so that the new value is heard at once. Where speech reads a part of a book
/// narrated in part, the narration takes the value when it reads on.
bool changeNarration(bool (BufferedAudioEngine::*set)(double), double Conductor::NarrationSettings::*kept,
                     double value) {
    const auto engine = currentEngineAs<BufferedAudioEngine>();
    if (engine)
        return engine->resyncIfPlaying() && (*engine.*set)(value);
    return reader().narratesInPart() && std::exchange(reader().narrationSettings.*kept, value) != value;
}

} // namespace

bool ust_reader_playback_play() {
    return guarded(false, [] {
        // Where one voice of a book narrated in part handed over, the other goes on.
        reader().fitEngine();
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

bool ust_reader_playback_isAtHandOver() {
    const auto engine = currentEngineAs<PlaybackEngine>();
    return engine && engine->isAtHandOver();
}

bool ust_reader_playback_usesNarration() {
    const auto engine = reader().engine();
    return engine && reader().narratesAt(engine->getPosition());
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
    return changeNarration(&BufferedAudioEngine::setAudioSpeed, &Conductor::NarrationSettings::speed, factor);
}

double ust_reader_playback_getAudioSpeed() {
    const auto engine = currentEngineAs<BufferedAudioEngine>();
    return engine ? engine->getAudioSpeed() : 0;
}

bool ust_reader_playback_setTimeSyncAdvance(double seconds) {
    return changeNarration(&BufferedAudioEngine::setTimeSyncAdvance, &Conductor::NarrationSettings::advance, seconds);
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
