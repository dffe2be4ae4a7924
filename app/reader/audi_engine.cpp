#include "reader/audi_engine.h"

#include "reader/reading_time.h"
#include "shell/text_format.h"

#include <glibmm/convert.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>

#include <algorithm>

namespace lq {

using namespace std::chrono_literals;

namespace {

/// Where narration has ended, its position may fall short of the book's length by a rounding.
constexpr double endOfNarration = 0.1;
/// In seconds: the position runs ahead of the sound by the highlight's advance and the buffers on their way.
constexpr double soundAhead = 0.5;
/// In seconds of sound: narration that stops sooner, by itself, may not have been heard at all.
constexpr double stillSilent = 1.0;
/// By then narration that never sounded, even at the lowest speed, has stopped and said so.
constexpr auto untilSilenceIsKnown = 1500ms;
/// Long enough for a screen reader to say that the voice changes, before the other voice reads on.
constexpr auto handOverPause = 1200ms;

} // namespace

LQAudiEngine::LQAudiEngine()
    : controls_({.command = [this](RemoteCommand command) { return performCommand(command); },
                 .changePosition = [this](double seconds) { return changePlaybackPosition(seconds); },
                 .elapsed = [this] { return elapsedInHeading(); }}) {}

void LQAudiEngine::startSession() {
    if (!session_) {
        session_.emplace();
        session_->interrupted.connect([this] { stopAudio(); });
        session_->outputLost.connect([this] { stopAudio(); });
    }
    controls_.setEnabled(true);
}

void LQAudiEngine::stopSession() {
    session_.reset();
    stopAudio();
    controls_.setEnabled(false);
}

void LQAudiEngine::setCurrentBook(std::string title, std::string author, const std::filesystem::path& artwork,
                                  const BookOutline& outline) {
    outline_ = &outline;
    book_ = {.title = title,
             .album = std::move(title),
             .author = std::move(author),
             .genre = textOrEmpty(ust_reader_meta_getDublinCoreMetaData(DC_Subject)),
             .date = textOrEmpty(ust_reader_meta_getDublinCoreMetaData(DC_Date)),
             .artworkUri = Glib::filename_to_uri(absolute(artwork).string()),
             .chapterCount = static_cast<unsigned>(outline.headings().size())};
}

void LQAudiEngine::resetAudioEngine() {
    handOver_.stop();
    outline_ = nullptr;
    attempt_.reset();
    soundMissingNote_.stop();
    controls_.publish({}, false);
}

void LQAudiEngine::setupNowPlaying() {
    if (!outline_)
        return;
    NowPlaying now = book_;
    // Speech has no time line, even in a book that could be narrated.
    now.live = !narrated_;
    if (const auto index = currentHeading(*outline_)) {
        const Heading& heading = outline_->headings()[*index];
        now.title = heading.text;
        now.trackNumber = *index + 1;
        now.durationSeconds = static_cast<int>(heading.audioLength);
    } else {
        // The narration before the first heading, which may be the whole book.
        now.durationSeconds = static_cast<int>(outline_->audioStart(0));
    }
    controls_.publish(std::move(now), isPlaying());
}

void LQAudiEngine::playAudio() {
    if (!outline_ || isPlaying())
        return;
    // Nothing is left to play at the end of the book, which is said again.
    if (ust_reader_playback_isAtEnd())
        return reachedEnd();
    const double from = ust_reader_audioposition_get();
    if (!ust_reader_playback_play())
        return;
    networkFailed_ = false;
    LQReadingTimeHelper::instance().readingTimeActiveStart();
    // Where speech reads a book narrated in part, no narration was tried.
    if (narrated_ && ust_reader_playback_usesNarration() && from < outline_->audioLength() - endOfNarration)
        attempt_ = {from, std::chrono::steady_clock::now()};
}

void LQAudiEngine::onPlayingChanged(bool playing, std::chrono::steady_clock::time_point at) {
    // Reports come late: a stop may be one from before the reader started again, while the engine plays on.
    if (playing || isPlaying())
        return;
    // Sound that the network let down is told as that, and not as missing.
    if (const std::optional<Attempt> attempt = std::exchange(attempt_, std::nullopt);
        attempt && !networkFailed_ && neverHeard(*attempt, at)) {
        ust_reader_audioposition_navigateTo(attempt->from);
        // That says that the sound files are missing or damaged.
        soundMissingNote_.stop();
        return narrationFailed();
    }
    if (ust_reader_playback_isAtEnd())
        return reachedEnd();
    if (ust_reader_playback_isAtHandOver()) {
        handedOver(ust_reader_playback_usesNarration());
        handOver_.start(handOverPause, [this] { playAudio(); });
    }
}

bool LQAudiEngine::neverHeard(const Attempt& attempt, std::chrono::steady_clock::time_point stopped) const {
    const double heard = std::max(std::chrono::duration<double>(stopped - attempt.started).count(), 0.0) *
                         ust_reader_playback_getAudioSpeed();
    const double position = ust_reader_audioposition_get();
    const double moved = position - attempt.from;
    // The engine goes on past the clips that have no sound, at once and in silence, and stops only after the last. So
    // narration that stops by itself at once, short of the end, having moved further than could have been heard or not
    // at all, was never heard.
    return heard < stillSilent && position < outline_->audioLength() - endOfNarration &&
           (moved <= 0 || moved > heard + soundAhead);
}

void LQAudiEngine::onSoundMissing() {
    if (outline_ && !networkFailed_)
        soundMissingNote_.start(untilSilenceIsKnown, [this] { soundMissing(); });
}

void LQAudiEngine::onNetworkFailure() {
    networkFailed_ = true;
    soundMissingNote_.stop();
}

void LQAudiEngine::stopAudio() {
    handOver_.stop();
    attempt_.reset();
    LQReadingTimeHelper::instance().readingTimeActiveEnd();
    endSeek();
    if (outline_)
        ust_reader_playback_stop();
}

bool LQAudiEngine::isPlaying() const {
    // Between two voices the book is still being read.
    return outline_ && (ust_reader_playback_isPlaying() || handOver_.isRunning());
}

void LQAudiEngine::beginSeek(bool forward) {
    seekingForward_ = forward;
    if (!outline_ || seekTimer_.isRunning())
        return;
    seekStep(forward);
    seekTimer_.repeat(1s, [this] { seekStep(seekingForward_); });
}

void LQAudiEngine::seekStep(bool forward) {
    const int mode = outline_->audioLength() > 0 ? nav_Time1Minute : nav_LockScreen;
    forward ? ust_reader_navigation_nextOfMode(mode) : ust_reader_navigation_prevOfMode(mode);
    setupNowPlaying();
    controls_.announceJump();
}

bool LQAudiEngine::performCommand(RemoteCommand command) {
    if (!outline_)
        return false;
    switch (command) {
    case RemoteCommand::Play:
        playAudio();
        break;
    case RemoteCommand::Pause:
        stopAudio();
        break;
    case RemoteCommand::TogglePlayPause:
        isPlaying() ? stopAudio() : playAudio();
        break;
    case RemoteCommand::NextTrack:
    case RemoteCommand::PreviousTrack:
        step(command == RemoteCommand::NextTrack);
        break;
    case RemoteCommand::SeekForward:
    case RemoteCommand::SeekBackward:
        seekStep(command == RemoteCommand::SeekForward);
        break;
    }
    setupNowPlaying();
    return true;
}

void LQAudiEngine::step(bool forward) {
    // The reading screen takes the step as its own key does, and says where it led.
    if (remoteStep.empty())
        forward ? ust_reader_navigation_next() : ust_reader_navigation_prev();
    else
        remoteStep(forward);
    controls_.announceJump();
}

bool LQAudiEngine::changePlaybackPosition(double seconds) {
    if (!outline_)
        return false;
    const auto index = currentHeading(*outline_);
    ust_reader_audioposition_navigateTo((index ? outline_->audioStart(*index) : 0) + seconds);
    controls_.announceJump();
    return true;
}

double LQAudiEngine::elapsedInHeading() const {
    if (!outline_ || !narrated_)
        return 0;
    const auto index = currentHeading(*outline_);
    return std::max(0.0, ust_reader_audioposition_get() - (index ? outline_->audioStart(*index) : 0));
}

} // namespace lq
