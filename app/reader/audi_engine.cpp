#include "reader/audi_engine.h"

#include "reader/reading_time.h"
#include "shell/text_format.h"

#include <glibmm/convert.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>

namespace lq {

using namespace std::chrono_literals;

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
    const int type = ust_reader_meta_getBookType();
    outline_ = &outline;
    book_ = {.title = title,
             .album = std::move(title),
             .author = std::move(author),
             .genre = textOrEmpty(ust_reader_meta_getDublinCoreMetaData(DC_Subject)),
             .date = textOrEmpty(ust_reader_meta_getDublinCoreMetaData(DC_Date)),
             .artworkUri = Glib::filename_to_uri(absolute(artwork).string()),
             .chapterCount = static_cast<unsigned>(outline.headings().size()),
             .live =
                 type != bookType_audioOnly && type != bookType_structuredAudioOnly && type != bookType_textAndAudio};
}

void LQAudiEngine::resetAudioEngine() {
    outline_ = nullptr;
    controls_.publish({}, false);
}

void LQAudiEngine::setupNowPlaying() {
    if (!outline_)
        return;
    NowPlaying now = book_;
    if (const auto index = currentHeading(*outline_)) {
        const Heading& heading = outline_->headings()[*index];
        now.title = heading.text;
        now.chapterIndex = *index;
        now.durationSeconds = static_cast<int>(heading.audioLength);
    }
    controls_.publish(std::move(now), isPlaying());
}

void LQAudiEngine::playAudio() {
    if (outline_ && ust_reader_playback_play())
        LQReadingTimeHelper::instance().readingTimeActiveStart();
}

void LQAudiEngine::stopAudio() {
    LQReadingTimeHelper::instance().readingTimeActiveEnd();
    endSeek();
    if (outline_)
        ust_reader_playback_stop();
}

bool LQAudiEngine::isPlaying() const {
    return outline_ && ust_reader_playback_isPlaying();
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
        command == RemoteCommand::NextTrack ? ust_reader_navigation_next() : ust_reader_navigation_prev();
        controls_.announceJump();
        break;
    case RemoteCommand::SeekForward:
    case RemoteCommand::SeekBackward:
        seekStep(command == RemoteCommand::SeekForward);
        break;
    }
    setupNowPlaying();
    return true;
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
    const auto index = outline_ ? currentHeading(*outline_) : std::nullopt;
    return index ? std::max(0.0, ust_reader_audioposition_get() - outline_->audioStart(*index)) : 0;
}

} // namespace lq
