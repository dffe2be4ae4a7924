/// Starts and stops playback, and connects the open book to the desktop's media controls. The reader bridge owns it,
/// and it belongs to the main thread.
#pragma once

#include "platform/audio_session.h"
#include "platform/main_thread.h"
#include "platform/media_controls.h"
#include "reader/book_outline.h"

#include <sigc++/signal.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace lq {

class LQAudiEngine {
public:
    LQAudiEngine();

    /// Remote commands work only within a session. Stopping it stops playback.
    void startSession();
    void stopSession();
    bool isRecAvailable() const { return session_ && session_->isAvailable(); }

    /// A book has loaded. The outline must stay valid until `resetAudioEngine`.
    void setCurrentBook(std::string title, std::string author, const std::filesystem::path& artwork,
                        const BookOutline& outline);
    void resetAudioEngine();

    /// Cheap while the reader stays within one heading.
    void setupNowPlaying();

    /// Whether what plays is the book's own recording rather than speech.
    void setNarrated(bool narrated) { narrated_ = narrated; }

    void playAudio();
    void stopAudio();
    bool isPlaying() const;
    /// The engine started or stopped then, also by itself.
    void onPlayingChanged(bool playing, std::chrono::steady_clock::time_point at);

    /// Narration that the reader started before the end of the book stopped by itself and was never heard: its sound
    /// is missing, empty or cannot be decoded. The position is back where it was.
    sigc::signal<void()> narrationFailed;
    /// The book has played to its end by itself, or the reader asked to play there.
    sigc::signal<void()> reachedEnd;
    /// Narration passed over sound of the book that is missing or damaged, and goes on. The engine tells it once for
    /// the book, and this follows a moment later, unless the reader has been told why in other words: that narration
    /// failed, or that the network let the book down.
    sigc::signal<void()> soundMissing;
    void onSoundMissing();
    /// The reader has been told that the network let the book down. Until narration is started again, sound that it
    /// finds missing is missing for that reason.
    void onNetworkFailure();

    /// A step of the navigation mode that the media keys or another program asked for. Without a slot it is taken
    /// unsaid.
    sigc::signal<void(bool forward)> remoteStep;

    /// While a seek key is held, the book moves one step each second.
    void beginSeek(bool forward);
    void endSeek() { seekTimer_.stop(); }

private:
    bool performCommand(RemoteCommand command);
    bool changePlaybackPosition(double seconds);
    double elapsedInHeading() const;
    void seekStep(bool forward);
    void step(bool forward);
    /// Narration that the reader started, until it stops.
    struct Attempt {
        double from;
        std::chrono::steady_clock::time_point started;
    };
    bool neverHeard(const Attempt& attempt, std::chrono::steady_clock::time_point stopped) const;

    MediaControls controls_;
    std::optional<AudioSession> session_;
    /// Null while no book is loaded.
    const BookOutline* outline_ = nullptr;
    NowPlaying book_;
    Timer seekTimer_;
    Timer soundMissingNote_;
    bool seekingForward_ = true;
    bool narrated_ = false;
    bool networkFailed_ = false;
    std::optional<Attempt> attempt_;
};

} // namespace lq
