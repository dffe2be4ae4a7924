#include "audio/tts_engine.h"

#include "audio/formula_words.h"
#include "document/languages.h"

#include <ust/speech.h>

#include <algorithm>
#include <utility>

namespace ust {
namespace {

/// The host gets more to say while it holds fewer markers than this, so that it never runs dry between two texts.
constexpr std::size_t markersAhead = 10;
constexpr int markerIdShift = 16;
/// The formulas among this many texts after the one handed over are asked for, so that their words are found before
/// speech reaches them: the translator takes milliseconds for each, and the reader a second or more for a text.
constexpr int textsAskedAhead = 12;
/// Speech looks at this many texts in turn for the next to say, and past them through the book's index, so that the
/// index is made only where it passes a longer stretch without words, and not as it starts.
constexpr int textsLookedAtInTurn = 32;

} // namespace

bool TTSEngine::play() {
    const bool restarting = std::exchange(restartOnStop_, false);
    pendingMarkers_.clear();
    holdsForFormula_ = false;
    next_ = firstPlaceFrom(getTextPosition());
    if (next_.narrated) {
        setPosition(DocumentPosition::at(document(), next_.narrated));
        noteHandOver();
        if (restarting)
            notifyPlayingState(false);
        return false;
    }
    if (!next_.text) {
        noteEnd();
        if (restarting)
            notifyPlayingState(false);
        return false;
    }
    if (!restarting)
        notifyPlayingState(true);
    // The first word has no marker to bring the position to it.
    if (const DocumentPosition start = positionOf(next_);
        start.item != getPosition().item || start.fragment != getPosition().fragment)
        setPosition(start);
    bufferText();
    return true;
}

void TTSEngine::stop(bool restart) {
    pendingMarkers_.clear();
    next_ = {};
    holdsForFormula_ = false;
    restartOnStop_ = restart;
    awaitingStop_ = true;
    if (onStop)
        onStop();
}

bool TTSEngine::resyncIfPlaying() {
    if (!pendingMarkers_.empty() || holdsForFormula_)
        stop(true);
    return true;
}

void TTSEngine::onMarker(unsigned marker) {
    const auto reached = marker == UST_END_OF_MARKERS
                             ? pendingMarkers_.begin()
                             : std::ranges::find(pendingMarkers_, marker >> markerIdShift, &PendingMarker::id);
    // A straggler from before a stop says nothing about what is spoken now.
    if (reached == pendingMarkers_.end())
        return;
    pendingMarkers_.erase(pendingMarkers_.begin(), reached);
    const Place place = pendingMarkers_.front().place;
    if (place.narrated) {
        setPosition(DocumentPosition::at(document(), place.narrated));
        noteHandOver();
        return stop(false);
    }
    if (!place.text) {
        noteEnd();
        return stop(false);
    }
    setPosition(positionOf(place));
    bufferText();
}

void TTSEngine::onStopped() {
    const bool asked = std::exchange(awaitingStop_, false);
    if (restartOnStop_) {
        play();
    } else if (!asked || (pendingMarkers_.empty() && !holdsForFormula_)) {
        // Otherwise the reader has started again since the stop that this answers.
        pendingMarkers_.clear();
        next_ = {};
        holdsForFormula_ = false;
        notifyPlayingState(false);
    }
}

void TTSEngine::onWordsFound() {
    // A word for a formula held for before a stop finds speech holding for none, or for another that it asks again.
    if (std::exchange(holdsForFormula_, false))
        bufferText();
}

TTSEngine::Place TTSEngine::firstPlaceFrom(const DocumentPosition& position) const {
    Text* text = position.fragment ? &position.fragment->owner() : position.text();
    if (!text)
        return {};
    if (isNarrated(*text))
        return {.narrated = text};
    if (Utterance::isSpokenWhole(*text))
        return {text};
    const std::uint32_t from = position.fragment ? position.fragment->offset : 0;
    // From a fragment's start, the first word that ends past it is the first that begins at or after it.
    TextFragment* word = text->firstWordFrom(from);
    return word ? Place{text, word} : firstPlaceAfter(*text);
}

TTSEngine::Place TTSEngine::firstPlaceAfter(const Text& text) const {
    const auto isSaid = [](const Text& each) { return each.firstWord() != nullptr || Utterance::isSpokenWhole(each); };
    const Text* at = &text;
    Text* next = nullptr;
    for (int looked = 0; looked < textsLookedAtInTurn; ++looked) {
        next = document()->findAfter<Text>(*at);
        if (!next || isSaid(*next))
            break;
        at = next;
    }
    if (next && !isSaid(*next))
        next = document()->wordIndex().readAfter(*next, isSaid);
    if (next && isNarrated(*next))
        return {.narrated = next};
    return next ? Place{next, next->firstWord()} : Place{};
}

bool TTSEngine::isNarrated(const Text& text) const {
    const Section* section = yieldsToNarration ? Document::getSection(text) : nullptr;
    return section && !section->spoken;
}

DocumentPosition TTSEngine::positionOf(const Place& place) const {
    return DocumentPosition::at(document(), place.text, place.word);
}

void TTSEngine::bufferText() {
    while (next_.text && pendingMarkers_.size() < markersAhead && !holdsForFormula_) {
        const std::optional<std::string> formula = formulaWords(*next_.text);
        if (!formula) {
            holdsForFormula_ = true;
            formulas::whenKnown(document(), *next_.text, [ready = onWordsReady](const std::string&) { ready(); });
            return;
        }
        askForFormulasAfter(*next_.text);
        speakNextText(*formula);
    }
}

std::optional<std::string> TTSEngine::formulaWords(const Text& text) {
    if (!text.isFormula())
        return "";
    if (!onWordsReady)
        return formulas::now(*document(), text);
    return formulas::known(*document(), text);
}

void TTSEngine::askForFormulasAfter(const Text& text) {
    if (!onWordsReady)
        return;
    const Text* next = &text;
    for (int looked = 0; looked < textsAskedAhead && (next = document()->findAfter<Text>(*next)); ++looked) {
        if (next->isFormula())
            formulas::askAhead(document(), *next);
    }
}

void TTSEngine::speakNextText(const std::string& formula) {
    Text& text = *next_.text;
    const Utterance utterance = Utterance::of(text, next_.word ? next_.word->offset : 0, lexicon, formula);
    next_ = firstPlaceAfter(text);

    std::vector<unsigned> markers;
    std::vector<unsigned> sentenceMarkers;
    for (const Utterance::Word& word : std::span(utterance.words).subspan(1)) {
        markers.push_back(addMarker(word.offset, {&text, word.fragment}));
        if (word.beginsSentence)
            sentenceMarkers.push_back(markers.back());
    }
    const unsigned finalMarker = addMarker(utterance.text.size() - 1, next_);
    for (std::vector<unsigned>* table : {&markers, &sentenceMarkers})
        table->insert(table->end(), {finalMarker, UST_END_OF_MARKERS});
    utteranceLanguage_ = languageOf(*document(), text);
    if (onSpeak)
        onSpeak(utterance.text.c_str(), markers.data(), sentenceMarkers.data());
}

unsigned TTSEngine::addMarker(std::size_t offset, Place place) {
    const unsigned marker = unsigned{nextMarkerId_} << markerIdShift | static_cast<std::uint16_t>(offset);
    pendingMarkers_.push_back({nextMarkerId_++, place});
    // One byte early is better than a marker that ends its table.
    return std::min(marker, UST_END_OF_MARKERS - 1);
}

} // namespace ust
