/// What the bookshelf engine has to tell or ask the reader while it works for a library.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// On the bookshelf thread, inside the engine's callback: shows the message on the main thread and, for a question,
/// waits for the answer and writes it into the engine's record.
void answerEngineMessage(bs::dll::Handle handle);

LoginFailure loginFailureOf(const bs::dll::Message& message);

struct Prompt {
    std::string text;
    /// The name of the parameter that takes the answer.
    std::string target;
};

/// The first prompt of a text question, by name.
std::optional<Prompt> readMsg(const bs::dll::Message& message);

/// Cuts the answer at a whole character, to fit the engine's buffer. An empty answer changes nothing.
void writeAnswer(bs::dll::Message& message, const Prompt& prompt, std::string answer);

} // namespace lq
