/// Says the engine's utterances one after another and tells the engine which word is heard. It belongs to the main
/// thread.
#pragma once

#include "platform/main_thread.h"
#include "platform/synthesiser.h"

#include <deque>
#include <functional>

namespace lq {

class UtteranceQueue : public sigc::trackable {
public:
    /// A report may lead straight to `speak` or `stop`.
    struct Reports {
        std::function<void(unsigned marker)> marker;
        std::function<void()> stopped;
    };

    UtteranceQueue(Synthesiser& synthesiser, Reports reports);

    /// The tables are the engine's, as <ust/speech.h> describes them. `pause` follows the utterance. The language is
    /// the text's, as Utterance::language says.
    void speak(std::string text, const unsigned* markers, const unsigned* sentenceMarkers, SpeechStyle style,
               std::chrono::milliseconds pause, std::string language = {});

    /// Drops everything. However often it is asked in a row, the stop is reported once, a little later.
    void stop();

private:
    struct Item {
        Utterance utterance;
        /// One for each mark, and then the final one.
        std::vector<unsigned> markers;
        std::chrono::milliseconds pause;
        std::size_t reported = 0;
    };

    void startFront();
    void onMark(std::size_t index);
    void onFinished();

    Synthesiser& synthesiser_;
    Reports reports_;
    std::deque<Item> items_;
    bool speaking_ = false;
    unsigned stops_ = 0;
    Timer pause_;
    Timer stopReport_;
};

} // namespace lq
