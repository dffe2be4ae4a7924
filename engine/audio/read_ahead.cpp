#include "audio/read_ahead.h"

#include "audio/formula_words.h"
#include "audio/pcm.h"

#include <algorithm>
#include <utility>

namespace ust {
namespace {

/// Clips without sound are passed over in runs of this many at most, between which the owner may give up.
constexpr int mostClipsTried = 7;
constexpr int mostSkipsInARow = 5;

/// Time compression may give back more than it was handed, so it gets less than a full buffer.
std::size_t bytesToRead(std::size_t capacity, double speed) {
    const std::size_t quarter = capacity / 4;
    return speed < 1 ? quarter : speed > 1 ? 3 * quarter : capacity;
}

/// The two common rates that time compression does not know are brought to the nearest that it does.
unsigned rateForCompression(unsigned rate) {
    return rate == 48000 ? 44100 : rate == 24000 ? 22050 : rate;
}

bool waitsForReaderAfter(const Audio& clip) {
    const Par* group = clip.nextSibling() ? nullptr : clip.findParentOfType<Par>();
    return group && group->endsOnUserResume && group->rfind<Audio>() == &clip;
}

} // namespace

void ReadAhead::startAt(const DocumentPosition& position) {
    engine_->forceSeek = true;
    const bool placed = engine_->setPosition(position);
    engine_->forceSeek = false;
    timeCompressor_.reset();
    format_.reset();
    interruption_.reset();
    heardClip_ = false;
    if (!placed)
        interruption_ = {Interruption::Reason::Finished, position};
    // A file that the load could not read is no part of the book, so no clip leads to it: the start tells of it.
    else if (engine_->document()->soundMissing)
        onSoundMissing_();
}

std::optional<Buffer> ReadAhead::readBuffer(std::size_t capacity, double speed) {
    for (int tried = 0; tried < mostClipsTried && !interruption_; ++tried) {
        if (!engine_->getPosition().audio()) {
            interruption_ = {Interruption::Reason::HandOver, engine_->getPosition()};
            break;
        }
        Buffer buffer{engine_->getPosition(), engine_->getClipTime(), engine_->getAbsoluteTime()};
        if (!engine_->consumePCM(buffer.samples, bytesToRead(capacity, speed), buffer.pcmInfo)) {
            if (engine_->soundStoppedComing()) {
                interruption_ = {Interruption::Reason::StoppedComing, buffer.position};
                break;
            }
            // A clip that has sounded and ends past its file has played to the file's end, which is normal. It is
            // finished where the book's times say it ends, so that the end of the book is where its sound ends.
            if (std::exchange(heardClip_, false))
                buffer.position.offset = std::max(buffer.position.offset, buffer.position.audio()->duration());
            else if (engine_->lacksSound()) {
                engine_->document()->silentClips.set(*buffer.position.audio(), true);
                onSoundMissing_();
            }
            goToNextClip(buffer.position);
            continue;
        }
        if (!std::exchange(heardClip_, true))
            engine_->document()->silentClips.set(*buffer.position.audio(), false);

        findWordsForFormula(buffer.position);
        buffer.duration = engine_->getClipTime() - buffer.clipTimeStart;
        if (!format_)
            fadeIn(buffer.samples);
        if (speed != 1)
            prepareForSpeed(buffer, speed);
        if (format_.value_or(buffer.pcmInfo) == buffer.pcmInfo) {
            format_ = buffer.pcmInfo;
            return buffer;
        }
        interruption_ = {Interruption::Reason::NewFormat, buffer.position};
    }
    return std::nullopt;
}

void ReadAhead::goToNextClip(const DocumentPosition& finished) {
    if (waitsForReaderAfter(*finished.audio()))
        interruption_ = {Interruption::Reason::WaitForReader, finished};
    else if (!engine_->stepNext() || (engine_->getPosition().audio() && !leaveSkippedItems()))
        interruption_ = {Interruption::Reason::Finished, finished};
}

bool ReadAhead::leaveSkippedItems() {
    for (int skips = 0; skips < mostSkipsInARow; ++skips) {
        const Event& event = *engine_->getPosition().event();
        if (!owner_.isSkipItem(event.eventClass))
            break;
        const DocumentPtr& document = engine_->document();
        engine_->forceSeek = true;
        const bool left =
            event.skipTarget()
                ? engine_->setPosition(DocumentPosition::at(document, document->findAfter<Audio>(*event.skipTarget())))
                : engine_->moveNextSection();
        engine_->forceSeek = false;
        if (!left)
            return false;
    }
    return true;
}

void ReadAhead::prepareForSpeed(Buffer& buffer, double speed) {
    PCMInfo& format = buffer.pcmInfo;
    if (format.channels == 2) {
        stereoToMono(buffer.samples);
        format.channels = 1;
    }
    const auto decodedRate = static_cast<unsigned>(format.sampleRate);
    const unsigned rate = rateForCompression(decodedRate);
    if (rate != decodedRate) {
        resamplePcm(buffer.samples, decodedRate, rate);
        format.sampleRate = rate;
    }
    // What cannot be compressed is played at its normal tempo.
    timeCompressor_.apply(static_cast<int>(rate), format.channels, buffer.samples, speed);
}

void ReadAhead::findWordsForFormula(const DocumentPosition& position) const {
    // On the thread that reads ahead, which no reader waits for.
    if (const Text* text = engine_->getTextPosition(position).text(); text && text->isFormula())
        formulas::now(*engine_->document(), *text);
}

} // namespace ust
