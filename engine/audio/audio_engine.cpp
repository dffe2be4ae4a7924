#include "audio/audio_engine.h"

#include "audio/lame_decoder.h"
#include "document/text_engine.h"
#include "foundation/log.h"

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

/// What is left of a clip when it counts as finished, and the tolerance while no decoder has one of its own.
constexpr double negligibleSeconds = 0.1;

const SyncItem* startOfSearch(const DocumentPosition& from) {
    return from.item ? from.item : from.section ? from.section->mainSeq : nullptr;
}

/// In a book narrated in part, the engine stands on the texts of a section without narration, from which speech goes
/// on.
bool isSpoken(const DocumentPosition& position) {
    return position.section && position.section->spoken;
}

} // namespace

DocumentPosition AudioEngine::getNextEnginePosition(const DocumentPosition& from) {
    if (isSpoken(from))
        return nextTextPosition(from);
    // From a place, the clips' index passes the elements without a clip between, as a stretch of empty divisions.
    if (from.item) {
        Audio* next = document()->clipAfter(*from.item);
        return {from.document, from.section, next && Document::getSection(*next) == from.section ? next : nullptr};
    }
    const SyncItem* start = startOfSearch(from);
    return {from.document, from.section, start ? start->findFirst<Audio>() : nullptr};
}

DocumentPosition AudioEngine::getPrevEnginePosition(const DocumentPosition& from) {
    if (isSpoken(from))
        return previousTextPosition(from);
    if (from.offset > rewindSeconds)
        return {from.document, from.section, from.item};
    if (from.item) {
        Audio* previous = document()->clipBefore(*from.item);
        const auto inSection = [&] { return previous && Document::getSection(*previous) == from.section; };
        while (inSection() && document()->silentClips.has(*previous))
            previous = document()->clipBefore(*previous);
        return {from.document, from.section, inSection() ? previous : nullptr};
    }
    const SyncItem* start = startOfSearch(from);
    const auto sounds = [&](const Audio& clip) { return !document()->silentClips.has(clip); };
    return {from.document, from.section, start ? start->findLast<Audio>(true, sounds) : nullptr};
}

bool AudioEngine::movesByTextAt(const DocumentPosition& at) const {
    return isSpoken(at) && at.text();
}

DocumentPosition AudioEngine::getDocumentPositionFromId(const std::string& sectionId, const std::string& id,
                                                        bool allSections) {
    const DocumentPosition found = Engine::getDocumentPositionFromId(sectionId, id, allSections);
    return !found || found.audio() || isSpoken(found) ? found : getNextEnginePosition(found);
}

DocumentPosition AudioEngine::clipPositionFor(const DocumentPosition& position) const {
    if (!position || position.audio() || (isSpoken(position) && position.text()))
        return position;
    Audio* following = document()->clipAfter(*position.item);
    return DocumentPosition::at(document(), following ? following : document()->clipBefore(*position.item));
}

bool AudioEngine::setPosition(const DocumentPosition& position) {
    const DocumentPosition inClip = clipPositionFor(position);
    if (!inClip)
        return false;
    const DocumentPosition previous = exchangePosition(inClip);
    if (inClip.audio())
        loadAudio(previous.audio(), inClip);
    announceMove(previous);
    return true;
}

void AudioEngine::loadAudio(const Audio* previous, const DocumentPosition& position) {
    const Audio& clip = *position.audio();
    // A file that stopped coming is asked for again.
    if (!decoder_ || decoder_->failed() || !previous || previous->manifestItem != clip.manifestItem) {
        // The old file is let go first: a streamed book may allow only one transfer at a time.
        decoder_.reset();
        openStoppedComing_ = false;
        if (forceSeek || !clip.manifestItem || clip.manifestItem != unreadable_)
            decoder_ = openDecoder(clip, openStoppedComing_);
        unreadable_ = decoder_ ? nullptr : clip.manifestItem;
    } else if (!forceSeek && std::abs(previous->clipEnd - clip.clipBegin) <= tolerance()) {
        return;
    }
    if (decoder_)
        decoder_->seekSeconds(clip.clipBegin + position.offset);
}

std::unique_ptr<Decoder> AudioEngine::openDecoder(const Audio& clip, bool& stoppedComing) const {
    if (!clip.manifestItem) {
        ustLog(LogLevel::Error, "loadAudio", "Could not find manifest item for audio");
        return nullptr;
    }
    if (clip.manifestItem->mediaType == "audio/wav") {
        ustLog(LogLevel::Error, "loadAudio", "audio/wav not supported");
        return nullptr;
    }
    auto decoder = std::make_unique<LameDecoder>(document()->load(*clip.manifestItem));
    if (!decoder->open()) {
        stoppedComing = decoder->failed();
        ustLog(LogLevel::Error, "loadAudio", "Could not read %s as MP3", clip.src.c_str());
        return nullptr;
    }
    return decoder;
}

double AudioEngine::tolerance() const {
    return decoder_ ? decoder_->getSeekTolerance() : negligibleSeconds;
}

bool AudioEngine::consumePCM(std::vector<std::int16_t>& samples, std::size_t byteCount, PCMInfo& format) {
    DocumentPosition position = getPosition();
    if (!decoder_ || !position.audio())
        return false;
    const Audio& clip = *position.audio();
    const double remaining = clip.clipEnd - decoder_->tellSeconds();
    if (remaining < negligibleSeconds)
        return false;

    const int channels = decoder_->getNumChannels();
    format = {static_cast<std::uint64_t>(decoder_->getSamplesPerSecond()),
              static_cast<std::int16_t>(decoder_->getBitsPerSample()), static_cast<std::int16_t>(channels)};
    constexpr auto sampleSize = std::int64_t{sizeof(std::int16_t)};
    const auto framesAsked = static_cast<double>(byteCount / sampleSize / channels);
    const double framesLeft = std::ceil(remaining * decoder_->getSamplesPerSecond());
    samples.resize(static_cast<std::size_t>(std::min(framesAsked, framesLeft)) * channels);
    samples.resize(decoder_->read(samples.data(), std::ssize(samples) * sampleSize) / sampleSize);

    position.offset = decoder_->tellSeconds() - clip.clipBegin;
    exchangePosition(position);
    return !samples.empty();
}

bool AudioEngine::soundStoppedComing() const {
    return decoder_ ? decoder_->failed() : openStoppedComing_;
}

bool AudioEngine::lacksSound() {
    const Audio* onClip = getPosition().audio();
    if (!decoder_ || !onClip)
        return true;
    const Audio& clip = *onClip;
    if (clip.duration() < negligibleSeconds && !clip.endsWithItsFile())
        return false;
    // The decoder may have been placed anywhere in the clip, and its file may end before that place but after the
    // clip's begin. It is put back, so that a clip that continues this one reads on from there.
    const double reached = decoder_->tellSeconds();
    std::int16_t sample = 0;
    const bool sounds = decoder_->seekSeconds(clip.clipBegin) && decoder_->read(&sample, sizeof sample) > 0;
    decoder_->seekSeconds(reached);
    if (!sounds)
        ustLog(LogLevel::Error, "lacksSound", "%s ends before its clip begins at %f", clip.src.c_str(), clip.clipBegin);
    return !sounds;
}

double AudioEngine::getAbsoluteTime() const {
    const DocumentPosition position = getPosition();
    if (decoder_ && position.audio())
        return position.audio()->audioTime + decoder_->tellSeconds() - position.audio()->clipBegin;
    return position.audioTime();
}

bool AudioEngine::navigateByTime(double seconds) {
    const DocumentPosition here = getPosition();
    const Direction direction = seconds < 0 ? Direction::Backward : Direction::Forward;
    if (!here.audio()) {
        // On a spoken text time runs from the nearest clip in the step's direction.
        Audio* clip = !here.item                        ? nullptr
                      : direction == Direction::Forward ? document()->clipAfter(*here.item)
                                                        : document()->clipBefore(*here.item);
        return clip && setPosition(DocumentPosition::at(document(), clip));
    }
    const double target = getAbsoluteTime() + seconds;
    if (const DocumentPosition edge = spokenStretchBefore(here, target, direction))
        return setPosition(edge);
    return navigateByAbsoluteTime(target);
}

DocumentPosition AudioEngine::spokenStretchBefore(const DocumentPosition& here, double target, Direction direction) {
    const std::deque<Section>& sections = document()->sections;
    const bool forward = direction == Direction::Forward;
    for (std::size_t index = here.section->index + static_cast<int>(direction); index < sections.size();
         index += static_cast<int>(direction)) {
        const Section& section = sections[index];
        if (section.spoken) {
            if (DocumentPosition stop = firstStopIn(section, direction))
                return stop;
            continue;
        }
        const Audio* edge = !section.mainSeq ? nullptr
                            : forward        ? section.mainSeq->rfind<Audio>()
                                             : section.mainSeq->find<Audio>();
        // The step ends in this narrated section, before any further spoken one.
        if (edge && (forward ? edge->audioTime + edge->duration() > target : edge->audioTime <= target))
            return {};
    }
    return {};
}

bool AudioEngine::navigateByAbsoluteTime(double seconds) {
    const DocumentPosition here = getPosition();
    if (seconds < tolerance()) {
        // At the very start a step back leads nowhere.
        const Audio* first = document()->clipIndex.empty() ? nullptr : document()->clipIndex.front();
        return !(here.audio() == first && here.offset <= tolerance()) && moveToStart();
    }
    if (seconds >= document()->totalAudioLength) {
        const Audio* last = document()->clipIndex.empty() ? nullptr : document()->clipIndex.back();
        return here.audio() != last && moveToEnd();
    }

    const auto endOf = [](const Audio& clip) { return clip.audioTime + clip.duration(); };
    for (const Section& section : document()->sections) {
        const Audio* last = section.mainSeq ? section.mainSeq->rfind<Audio>() : nullptr;
        if (!last || !(endOf(*last) > seconds))
            continue;
        Audio* clip =
            section.mainSeq->find<Audio>([&](const Audio& each) { return seconds < endOf(each) + tolerance(); });
        DocumentPosition position = DocumentPosition::at(document(), clip);
        position.offset = seconds - clip->audioTime;
        return setPosition(position);
    }
    ustLog(LogLevel::Error, "navigateByAbsoluteTime", "Could not find sync at: %f", seconds);
    return false;
}

} // namespace ust
