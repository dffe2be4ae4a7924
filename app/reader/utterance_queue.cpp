#include "reader/utterance_queue.h"

#include <ust/speech.h>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t offsetRange = 0x10000;
constexpr auto idleStopDelay = 100ms;
constexpr auto speakingStopDelay = 200ms;

} // namespace

UtteranceQueue::UtteranceQueue(Synthesiser& synthesiser, Reports reports)
    : synthesiser_(synthesiser), reports_(std::move(reports)) {
    synthesiser_.markReached.connect(sigc::mem_fun(*this, &UtteranceQueue::onMark));
    synthesiser_.finished.connect(sigc::mem_fun(*this, &UtteranceQueue::onFinished));
}

void UtteranceQueue::speak(std::string text, const unsigned* markers, const unsigned* sentenceMarkers,
                           SpeechStyle style, std::chrono::milliseconds pause, std::string language) {
    Item item{{std::move(text), {}, std::move(style), std::move(language)}, {}, pause};
    std::size_t offset = 0;
    for (; *markers != UST_END_OF_MARKERS; ++markers) {
        // A marker holds only the low bits of its offset, so it is taken as a distance from the one before.
        const std::size_t distance = (*markers - offset) % offsetRange;
        if (offset + distance <= item.utterance.text.size())
            offset += distance;
        const bool beginsSentence = *sentenceMarkers == *markers;
        sentenceMarkers += beginsSentence;
        item.markers.push_back(*markers);
        item.utterance.marks.push_back({offset, beginsSentence});
    }
    // The final marker is no word: it is reported when the utterance has ended.
    if (item.markers.empty())
        item.markers.push_back(UST_END_OF_MARKERS);
    else
        item.utterance.marks.pop_back();

    items_.push_back(std::move(item));
    if (!speaking_ && !pause_.isRunning())
        startFront();
}

void UtteranceQueue::stop() {
    ++stops_;
    stopReport_.start(speaking_ ? speakingStopDelay : idleStopDelay, reports_.stopped);
    if (std::exchange(speaking_, false))
        synthesiser_.stop();
    items_.clear();
    pause_.stop();
}

void UtteranceQueue::startFront() {
    speaking_ = !items_.empty();
    if (speaking_)
        synthesiser_.speak(std::move(items_.front().utterance));
}

void UtteranceQueue::onMark(std::size_t index) {
    // A report may stop speech and queue something new, whose markers this mark says nothing about.
    const unsigned stopsBefore = stops_;
    while (speaking_ && stops_ == stopsBefore) {
        Item& item = items_.front();
        if (item.reported > index || item.reported + 1 >= item.markers.size())
            break;
        reports_.marker(item.markers[item.reported++]);
    }
}

void UtteranceQueue::onFinished() {
    if (!std::exchange(speaking_, false))
        return;
    const unsigned finalMarker = items_.front().markers.back();
    pause_.start(items_.front().pause, [this] { startFront(); });
    items_.pop_front();
    reports_.marker(finalMarker);
}

} // namespace lq
