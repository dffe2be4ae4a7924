/// The desktop's synthesiser, Speech Dispatcher. It belongs to the main thread and never makes that thread wait: a
/// worker talks to the server.
#pragma once

#include "platform/synthesiser.h"

#include <functional>
#include <memory>

namespace lq {

class SystemSynthesiser final : public Synthesiser {
public:
    enum class Role {
        /// Gives way to a screen reader, and afterwards goes on from the word it had reached.
        Reading,
        /// Interrupts reading, and is dropped when it is interrupted itself.
        Sample,
    };

    explicit SystemSynthesiser(Role role);
    ~SystemSynthesiser() override;

    /// Connects and sets the voice up ahead of time, so that the first utterance starts at once.
    void prepare(SpeechStyle style);
    void speak(Utterance utterance) override;
    void stop() override;

    /// `done` follows on the main thread. The list is empty without a server.
    void listVoices(std::function<void(const std::vector<SystemVoice>&)> done);

private:
    class Worker;

    /// Counts utterances and stops; a report that carries an older number is stale. Shared with reports under way.
    std::shared_ptr<unsigned> turn_ = std::make_shared<unsigned>(0);
    std::unique_ptr<Worker> worker_;
};

} // namespace lq
