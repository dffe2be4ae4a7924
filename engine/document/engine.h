/// The base of the reading engines: a current position in one document, the moves through it, and a worker thread.
///
/// Always owned by a shared pointer. The worker holds one too, so the owner calls stopThread before letting go. Any
/// thread may call any operation. The lock is never held while a task, the renderer or a callback runs.
#pragma once

#include "document/document_position.h"
#include "document/text_renderer.h"
#include "document/text_steps.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ust {

class Engine : public std::enable_shared_from_this<Engine> {
public:
    using PositionCallback = std::function<void(const DocumentPosition& previous, const DocumentPosition& current)>;

    explicit Engine(DocumentPtr document) : document_(document), position_{std::move(document)} {}
    virtual ~Engine() = default;

    const DocumentPtr& document() const { return document_; }

    /// Set these three before the engine moves or starts its worker.
    std::shared_ptr<TextRenderer> renderer;
    PositionCallback positionCallback;
    /// False in a narrated book, whose pages mark no words.
    bool highlightsFragments = true;

    /// The engine's next place in the same section, or no place. From a position with a section but no item, the first
    /// place of that section; getPrevEnginePosition gives the last.
    virtual DocumentPosition getNextEnginePosition(const DocumentPosition& from) = 0;
    virtual DocumentPosition getPrevEnginePosition(const DocumentPosition& from) = 0;
    /// Whether the engine stands on texts and not on clips.
    virtual bool hasTextPositions() const { return false; }

    /// These go to the first or last place that holds something of its own: a clip, or a text with words. Where the
    /// book has no such place, as a book of pictures alone, they go to its first or last place all the same.
    bool moveToStart() { return moveToEdge(Direction::Forward); }
    bool moveToEnd() { return moveToEdge(Direction::Backward); }
    /// The engine's very next place, whatever it holds.
    bool moveNext() { return setPosition(getNextEnginePosition(getPosition())); }
    bool movePrev() { return setPosition(getPrevEnginePosition(getPosition())); }
    /// The first or last place of the following or preceding sections that holds something of its own.
    bool moveNextSection() { return enterSectionAfter(Direction::Forward); }
    bool movePrevSection() { return enterSectionAfter(Direction::Backward); }
    /// The next or previous place that holds something of its own, and is not shown where the step starts, also in
    /// another section. A place on a text without words of its own is shown at the next one's words.
    virtual bool stepNext() { return step(Direction::Forward); }
    virtual bool stepPrev() { return step(Direction::Backward); }

    /// Where a jump to the place lands. A place on a text without words of its own is shown at the next one's words;
    /// past the book's last words, as at its end, the jump lands on those.
    DocumentPosition landingFor(const DocumentPosition& at);

    DocumentPosition getPosition() const;
    /// False, with nothing changed, for a position that is no place.
    virtual bool setPosition(const DocumentPosition& position);
    /// Where setPosition puts the engine for this position.
    virtual DocumentPosition placeFor(const DocumentPosition& position) const { return position; }
    /// While blocked, moves are neither shown nor reported.
    void setBlockPositionChange(bool block) { positionChangeBlocked_ = block; }

    /// Where the engine stands once it is at the place: shown on a page, a place on a text stands at the first word of
    /// its fragment or, with none, of the text's first paragraph.
    DocumentPosition settledAt(DocumentPosition at) const;

    /// The text that goes with a clip; a text's position comes back as it is.
    DocumentPosition getTextPosition(const DocumentPosition& position) const;
    DocumentPosition getTextPosition() const { return getTextPosition(getPosition()); }
    /// The clip that goes with the current position: the first of its group. No clip when the group has none.
    DocumentPosition getAudioPosition() const;

    /// The place of an element. With `allSections` it is also looked for in the other sections.
    virtual DocumentPosition getDocumentPositionFromId(const std::string& sectionId, const std::string& id,
                                                       bool allSections);
    /// The place of a fragment.
    DocumentPosition getDocumentPositionFromFragmentId(std::string_view id) const;

    /// After a jump: makes what is heard follow the position. A step is not made when this gives false.
    virtual bool resyncIfPlaying() { return true; }

    void startThread();
    /// Waits for the running task, unless called from it, and drops the others.
    virtual void stopThread();
    bool isThreadRunning() const;
    /// False when there is no worker.
    bool post(std::function<void()> task);
    /// Has the worker call onThreadWake. From the worker itself it does nothing.
    void wake();

protected:
    /// The two halves of setPosition, for an engine that must decide and store under one hold of the lock. The first
    /// returns the previous position, and the second is called with it once the lock is released.
    DocumentPosition exchangePosition(const DocumentPosition& position);
    void announceMove(const DocumentPosition& previous);

    /// Shows the new position and reports it.
    virtual void onPositionChange(const DocumentPosition& previous);
    /// Runs on the worker after each task and each wake.
    virtual void onThreadWake() {}

    /// The first or last place of the section that holds something of its own, or no place.
    DocumentPosition firstStopIn(const Section& section, Direction direction);
    /// Whether the engine's places next to this one are the texts beside it in the section, as nextTextPosition and
    /// previousTextPosition find them, so that a step may pass those without words through the book's index of them.
    virtual bool movesByTextAt(const DocumentPosition& at) const { return hasTextPositions() && at.text(); }

    /// Guards the position and the tasks, and whatever a derived engine likes.
    mutable std::recursive_mutex lock_;

private:
    bool moveToEdge(Direction direction);
    bool enterSectionAfter(Direction direction);
    bool step(Direction direction);
    /// The first place of the first section from `first` on, in the direction, that has one; no place when none has.
    DocumentPosition firstPlaceFrom(std::size_t first, Direction direction);
    /// The engine's next place in the direction, in the following sections after the last of this one.
    DocumentPosition neighbour(const DocumentPosition& from, Direction direction);
    /// From `at` on, the first place that holds something of its own and is not shown at `leftText`.
    DocumentPosition stopFrom(DocumentPosition at, Direction direction, const Text* leftText = nullptr);
    /// From a text that movesByTextAt, the next or previous text of its section that has words of its own, or no place.
    DocumentPosition textWithWordsBeside(const DocumentPosition& at, Direction direction) const;
    void render(const DocumentPosition& previous, const DocumentPosition& current);
    DocumentPosition settleOnWord();
    void runWorker();

    const DocumentPtr document_;
    DocumentPosition position_;
    std::atomic<bool> positionChangeBlocked_ = false;

    std::thread worker_;
    std::thread::id workerId_;
    std::condition_variable_any wakeSignal_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    bool woken_ = false;
};

/// An engine that plays narration or speaks.
class PlaybackEngine : public Engine {
public:
    using Engine::Engine;

    /// Gets true when playing starts and false when it ends. Set it before the worker starts.
    std::function<void(bool playing)> playbackStateCallback;

    /// Neither waits for the sound to start or to end.
    virtual void startPlaying() {}
    virtual void stopPlaying() {}
    virtual bool isPlaying() const { return false; }

    void setSkipItem(Event::Class kind, bool skip);
    bool isSkipItem(Event::Class kind) const { return skipFlags_ & bitOf(kind); }
    void skipAsIn(const PlaybackEngine& other) { skipFlags_ = other.skipFlags_.load(); }

    /// Whether it plays the book's recording, so that time is real and not counted in words.
    virtual bool playsRecording() const { return false; }
    /// Moves within the recording, forwards or backwards.
    virtual bool navigateByTime(double /*seconds*/) { return false; }

    /// Whether playing last stopped by itself because the book had nothing more, and the position is still where it
    /// did.
    bool isAtEnd() const;
    /// Whether playing last stopped by itself where a book narrated in part goes on in the other voice, narration or
    /// speech, and the position is still where it did.
    bool isAtHandOver() const;

protected:
    void notifyPlayingState(bool playing) const;
    /// Playing runs out here, at the end of the book.
    void noteEnd();
    /// Playing stops here, where the other voice goes on.
    void noteHandOver();

private:
    static std::uint32_t bitOf(Event::Class kind) { return 1u << static_cast<unsigned>(kind) % 32; }

    std::atomic<std::uint32_t> skipFlags_ = 0;
    /// Under the lock.
    DocumentPosition endedAt_;
    DocumentPosition handedOverAt_;
};

} // namespace ust
