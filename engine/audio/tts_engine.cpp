#include "audio/tts_engine.h"

#include <ust/speech.h>

#include <algorithm>
#include <utility>

namespace ust {
namespace {

/// The host gets more to say while it holds fewer markers than this, so that it never runs dry between two texts.
constexpr std::size_t markersAhead = 10;
constexpr int markerIdShift = 16;

} // namespace

bool TTSEngine::play() {
    const bool restarting = std::exchange(restartOnStop_, false);
    pendingMarkers_.clear();
    nextWord_ = firstWordFrom(getTextPosition());
    if (!nextWord_) {
        if (restarting)
            notifyPlayingState(false);
        return false;
    }
    if (!restarting)
        notifyPlayingState(true);
    // The first word has no marker to bring the position to it.
    if (nextWord_ && nextWord_ != getPosition().fragment)
        setPosition(DocumentPosition::atFragment(document(), nextWord_));
    bufferText();
    return true;
}

void TTSEngine::stop(bool restart) {
    pendingMarkers_.clear();
    nextWord_ = nullptr;
    restartOnStop_ = restart;
    awaitingStop_ = true;
    if (onStop)
        onStop();
}

bool TTSEngine::resyncIfPlaying() {
    if (!pendingMarkers_.empty())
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
    TextFragment* word = pendingMarkers_.front().word;
    if (!word)
        return stop(false);
    setPosition(DocumentPosition::atFragment(document(), word));
    bufferText();
}

void TTSEngine::onStopped() {
    const bool asked = std::exchange(awaitingStop_, false);
    if (restartOnStop_) {
        play();
    } else if (!asked || pendingMarkers_.empty()) {
        // Otherwise the reader has started again since the stop that this answers.
        pendingMarkers_.clear();
        nextWord_ = nullptr;
        notifyPlayingState(false);
    }
}

TextFragment* TTSEngine::firstWordFrom(const DocumentPosition& position) const {
    const Text* text = position.fragment ? &position.fragment->owner() : position.text();
    if (!text)
        return nullptr;
    const std::uint32_t from = position.fragment ? position.fragment->offset : 0;
    TextFragment* word = text->find<TextFragment>([from](const TextFragment& fragment) {
        return fragment.type == TextFragment::Types::Word && fragment.offset >= from;
    });
    return word ? word : firstWordAfter(*text);
}

TextFragment* TTSEngine::firstWordAfter(const Text& text) const {
    const Text* next = document()->findAfter<Text>(text, [](const Text& each) { return each.firstWord() != nullptr; });
    return next ? next->firstWord() : nullptr;
}

void TTSEngine::bufferText() {
    while (nextWord_ && pendingMarkers_.size() < markersAhead)
        speakNextText();
}

void TTSEngine::speakNextText() {
    Text& text = nextWord_->owner();
    const Utterance utterance = Utterance::of(text, nextWord_->offset, lexicon);
    nextWord_ = firstWordAfter(text);

    std::vector<unsigned> markers;
    std::vector<unsigned> sentenceMarkers;
    for (const Utterance::Word& word : std::span(utterance.words).subspan(1)) {
        markers.push_back(addMarker(word.offset, word.fragment));
        if (word.beginsSentence)
            sentenceMarkers.push_back(markers.back());
    }
    const unsigned finalMarker = addMarker(utterance.text.size() - 1, nextWord_);
    for (std::vector<unsigned>* table : {&markers, &sentenceMarkers})
        table->insert(table->end(), {finalMarker, UST_END_OF_MARKERS});
    if (onSpeak)
        onSpeak(utterance.text.c_str(), markers.data(), sentenceMarkers.data());
}

unsigned TTSEngine::addMarker(std::size_t offset, TextFragment* word) {
    const unsigned marker = unsigned{nextMarkerId_} << markerIdShift | static_cast<std::uint16_t>(offset);
    pendingMarkers_.push_back({nextMarkerId_++, word});
    // One byte early is better than a marker that ends its table.
    return std::min(marker, UST_END_OF_MARKERS - 1);
}

} // namespace ust
