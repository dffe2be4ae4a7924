/// Speaks for the engine, and says samples, in the reader's chosen voice. The reader bridge owns it, and it belongs to
/// the main thread.
#pragma once

#include "platform/system_synthesiser.h"
#include "reader/utterance_queue.h"

namespace lq {

class BookSpeech {
public:
    BookSpeech();

    /// Registers the speak and stop hooks with the engine, and gets the voice ready.
    void registerHooks();
    /// Forgets what the closed book had queued.
    void reset() { queue_.stop(); }

    /// Says a sample, unless one began less than half a second ago.
    void testPlayActiveTTS(const std::string& text);
    /// Says a sample with the lexicon applied. The engine hears nothing of it.
    void testPlayDeviceTTS(const std::string& text);
    void testStopDeviceTTS() { sample_.stop(); }

    void listVoices(std::function<void(const std::vector<SystemVoice>&)> done) { sample_.listVoices(std::move(done)); }

    /// The book cannot be spoken, as when Speech Dispatcher is not installed.
    sigc::signal<void()>& failed() { return reading_.failed; }

private:
    SystemSynthesiser reading_{SystemSynthesiser::Role::Reading};
    SystemSynthesiser sample_{SystemSynthesiser::Role::Sample};
    UtteranceQueue queue_;
    std::optional<std::chrono::steady_clock::time_point> lastTtsSpeak_;
};

} // namespace lq
