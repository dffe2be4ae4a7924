/// The reader's context: ties the open book to its engine, its renderer, its bookmarks and history, and the host's
/// callbacks. There is one for the process.
///
/// The host changes it from one thread at a time. Engine threads only read it, from within callbacks, and are stopped
/// before the book or the engine is replaced.
#pragma once

#include "audio/lexicon.h"
#include "document/bookmark_list.h"
#include "document/engine.h"
#include "document/history.h"
#include "document/search.h"
#include "foundation/host_callback.h"
#include "office/pdf_view.h"

#include <ust/navigation.h>

namespace ust {

class HTMLRenderer;
class TTSEngine;

class Conductor {
public:
    struct Callbacks {
        HostCallback<void(bool)> playbackState;
        HostCallback<void()> soundMissing;
        HostCallback<void(double, double)> relativePosition;
        HostCallback<void(double, double)> audioPosition;
        HostCallback<void(int, int)> heading;
        HostCallback<void(int, int)> page;
        HostCallback<void(unsigned, unsigned)> bookmark;
        HostCallback<void(const char*, const unsigned*, const unsigned*)> speak;
        HostCallback<void()> stopSpeaking;
        HostCallback<void()> wordsReady;
    };

    static Conductor& instance();

    Conductor();
    ~Conductor() { clearDocument(); }

    Callbacks callbacks;
    BookmarkList bookmarks;
    History history;
    SearchResults searchResults;
    PdfView pdfView{*this};
    int navigationMode = nav_Default;
    /// The reader's pronunciations, which every engine that speaks the open book is given. Each book starts with none.
    Lexicon lexicon;
    /// What the reader set for the narration of a book narrated in part, kept while speech reads the rest. Each book
    /// starts with speed 1 and no advance.
    struct NarrationSettings {
        double speed = 1;
        double advance = 0;
    } narrationSettings;
    /// The mode of the host's latest step, by which a run of history steps is recognised.
    int lastStepMode = nav_Default;
    /// The word that a search found, which the page marks while the reader stays at the start of its sentence, where
    /// the search took them and from where playing goes on. Any move forgets it.
    struct FoundWord {
        const TextFragment* word = nullptr;
        const TextFragment* sentenceStart = nullptr;
    } foundWord;
    /// The word that the page marks at the position: its own, or the word found there.
    const TextFragment* markedWordAt(const DocumentPosition& position) const {
        return foundWord.word && position.fragment == foundWord.sentenceStart ? foundWord.word : position.fragment;
    }

    /// Null with no book open. Holding either keeps it alive.
    std::shared_ptr<Engine> engine() const;
    DocumentPtr document() const;
    /// Never null. Each book gets a fresh one.
    std::shared_ptr<HTMLRenderer> renderer() const;

    /// Closes the open book, opens this one and moves to its start.
    void setDocument(DocumentPtr document);
    void clearDocument();
    /// Closes the book and forgets everything that the host has set.
    void reset();

    /// Each replaces the engine by one that suits, at the same position.
    void setTTSType(int type);
    void setSpeechReplacesAudio(bool replace);
    int ttsType() const { return ttsType_; }
    bool speechReplacesAudio() const { return speechReplacesAudio_; }

    /// Moves there, taking what is playing along. jumpTo also remembers the place in the history.
    bool moveTo(const DocumentPosition& position);
    bool jumpTo(const DocumentPosition& position) { return moveTo(position) && updateLastPosition(); }
    bool resyncIfPlaying();

    /// Whether the book's narration is heard from the position: in a book narrated in part, speech reads the sections
    /// without narration, and it reads the whole book where it replaces the narration.
    bool narratesAt(const DocumentPosition& position) const;
    /// Whether the open book is narrated in part and its narration is in use, so that speech reads the rest.
    bool narratesInPart() const;
    /// Puts the engine that suits the current position in place, at that position: what was playing goes on in the
    /// other voice. Returns whether it changed.
    bool fitEngine();

    /// Called when playing starts, with the place where it does.
    bool updateHistory(const DocumentPosition& position) { return history.addStep(position, playsRecording()); }
    bool updateLastPosition(bool playbackStopped = false);
    void onPlaybackStop() { updateLastPosition(true); }

    void renderBookmarks();
    /// Lets speech hold for the words of formulas where the host has set the hook that brings it back.
    void giveWordsReady(TTSEngine& speech) const;

private:
    std::shared_ptr<Engine> makeEngine(const DocumentPtr& document, bool narrate) const;
    void selectEngine(const DocumentPtr& document, bool narrate);
    void reselectEngine();
    bool playsRecording() const;
    void onPositionChange(const DocumentPosition& previous, const DocumentPosition& current);
    void turnPage(const DocumentPosition& previous, const DocumentPosition& current);

    mutable std::mutex engineMutex_;
    std::shared_ptr<Engine> engine_;
    std::shared_ptr<HTMLRenderer> renderer_;
    int ttsType_ = 0;
    std::atomic<bool> speechReplacesAudio_ = false;
};

/// The current engine if it is of this kind, else null.
template <class Kind>
std::shared_ptr<Kind> currentEngineAs() {
    return std::dynamic_pointer_cast<Kind>(Conductor::instance().engine());
}

/// -1 for null.
inline int indexOf(const Landmark* landmark) {
    return landmark ? static_cast<int>(landmark->index) : -1;
}

} // namespace ust
