/// Reads a book aloud through the host's synthesiser: it hands over one text at a time with a marker for each word,
/// and moves as the host reports the markers. <ust/speech.h> describes the protocol. Apart from the base's operations,
/// it belongs to the host's main thread.
#pragma once

#include "audio/utterance.h"
#include "document/text_engine.h"

#include <optional>

namespace ust {

class TTSEngine : public PlaybackEngine {
public:
    using PlaybackEngine::PlaybackEngine;

    std::function<void(const char* text, const unsigned* markers, const unsigned* sentenceMarkers)> onSpeak;
    std::function<void()> onStop;
    /// Set where the host can bring speech back to its main thread. Speech then never waits there for a formula's
    /// words, which the math thread finds ahead of it: it holds what follows until they are found, and this tells the
    /// host, from the math thread, to call `onWordsFound` from its main thread. Without it, the words are found there.
    std::function<void()> onWordsReady;
    /// A change applies to what is handed over from then on.
    Lexicon lexicon;
    /// Set where speech reads only the sections of a book narrated in part that are without narration: it then stops
    /// at the first text that is narrated. Set it before the engine moves.
    bool yieldsToNarration = false;

    DocumentPosition getNextEnginePosition(const DocumentPosition& from) override { return nextTextPosition(from); }
    DocumentPosition getPrevEnginePosition(const DocumentPosition& from) override { return previousTextPosition(from); }
    bool hasTextPositions() const override { return true; }

    /// False when no word is left in the book.
    bool play();
    /// With `restart`, speech goes on from the position once the host has stopped.
    void stop(bool restart);
    void startPlaying() override { play(); }
    void stopPlaying() override { stop(false); }
    bool isPlaying() const override { return !pendingMarkers_.empty() || restartOnStop_ || holdsForFormula_; }
    bool resyncIfPlaying() override;

    void onMarker(unsigned marker);
    void onStopped();
    /// The words of the formula that speech holds for have been found, or may have been.
    void onWordsFound();

    /// While `onSpeak` runs, the language of the utterance that it is handed: its text's own, or else the book's.
    const std::string& utteranceLanguage() const { return utteranceLanguage_; }

private:
    /// Where speech stands: a word, or a text that is spoken whole because it was never cut into words, as the phrases
    /// of a narrated book are. No text at the end of the book.
    struct Place {
        Text* text = nullptr;
        TextFragment* word = nullptr;
        /// Without a text: the narrated text where speech stops, or null at the end of the book.
        Text* narrated = nullptr;
    };
    struct PendingMarker {
        std::uint16_t id;
        /// What is spoken from there on.
        Place place;
    };

    Place firstPlaceFrom(const DocumentPosition& position) const;
    Place firstPlaceAfter(const Text& text) const;
    /// Whether the text is heard in the narration rather than in speech.
    bool isNarrated(const Text& text) const;
    DocumentPosition positionOf(const Place& place) const;
    void bufferText();
    /// The words that a text is said in, where it is a formula: nothing while they are still being found.
    std::optional<std::string> formulaWords(const Text& text);
    void askForFormulasAfter(const Text& text);
    void speakNextText(const std::string& formula);
    unsigned addMarker(std::size_t offset, Place place);

    /// Handed to the host and not yet passed. The first may be that of the word being spoken.
    std::deque<PendingMarker> pendingMarkers_;
    std::uint16_t nextMarkerId_ = 0;
    /// Where the next utterance begins; no text when there is to be none.
    Place next_;
    bool restartOnStop_ = false;
    bool awaitingStop_ = false;
    /// Speech goes on once the words of the next text, a formula, are found.
    bool holdsForFormula_ = false;
    std::string utteranceLanguage_;
};

} // namespace ust
