#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ust {

/// A TCP socket on 127.0.0.1, closed with the object. No call waits for long, so a silent peer holds nobody up.
class LoopbackSocket {
public:
    /// Nothing when the port cannot be had.
    static std::optional<LoopbackSocket> listenAt(int port);

    LoopbackSocket(LoopbackSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    ~LoopbackSocket();

    /// Nothing when nobody connects within a moment.
    std::optional<LoopbackSocket> accept();

    /// Appends what has arrived. False at the end, on an error and after some seconds of silence.
    bool receive(std::string& bytes);
    /// Gives up when the peer has gone or stops reading.
    void send(std::string_view bytes);

private:
    explicit LoopbackSocket(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
};

} // namespace ust
