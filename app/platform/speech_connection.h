/// One connection to Speech Dispatcher. Every call waits for the server, so its owner keeps it off the main thread.
#pragma once

#include "platform/utterance.h"

#include <libspeechd.h>

#include <memory>
#include <optional>

namespace lq {

class SpeechConnection {
public:
    /// The library calls both, without a context, on a thread of its own.
    struct Callbacks {
        SPDCallback ended;
        SPDCallbackIM marked;
    };

    SpeechConnection(std::string name, Callbacks callbacks) : name_(std::move(name)), callbacks_(callbacks) {}

    /// Connects if need be, and sets the voice up for a text in the language, as Utterance::language says. False when
    /// there is no server.
    bool prepare(const SpeechStyle& style, std::string_view language = {});
    /// The server's id for the message. A connection that has broken is opened once more.
    std::optional<std::size_t> say(const std::string& ssml, const SpeechStyle& style, std::string_view language,
                                   SPDPriority priority);
    void cancel();
    const std::vector<SystemVoice>& voices();

private:
    static void close(SPDConnection* connection);
    bool connect();
    void chooseVoice(const SystemVoice& voice);

    std::string name_;
    Callbacks callbacks_;
    std::unique_ptr<SPDConnection, decltype(&close)> connection_{nullptr, close};
    std::optional<SpeechStyle> style_;
    std::vector<SystemVoice> voices_;
};

} // namespace lq
