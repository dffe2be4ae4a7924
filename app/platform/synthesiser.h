/// A voice that says one utterance at a time. It belongs to the main thread, where its signals arrive too.
#pragma once

#include "platform/utterance.h"

#include <sigc++/signal.h>

namespace lq {

class Synthesiser {
public:
    virtual ~Synthesiser() = default;

    /// Replaces whatever is being said.
    virtual void speak(Utterance utterance) = 0;
    /// Nothing more is reported of a stopped or replaced utterance.
    virtual void stop() = 0;

    /// The index of a mark that is being heard. A synthesiser may leave marks out.
    sigc::signal<void(std::size_t)> markReached;
    sigc::signal<void()> finished;
    /// The utterance cannot be said.
    sigc::signal<void()> failed;
};

} // namespace lq
