// Reads an input as the head of a request that reaches a listener of ours, whole and cut at every point that its first
// byte picks: whatever comes after a head changes nothing of it, and no byte mends a head once it is malformed.

#include "fuzz/harness.h"
#include "platform/request_head.h"

#include <cstdlib>

namespace fuzz {

std::vector<std::string> seeds() {
    return {std::string(1, '\x10') + "GET /?code=abc&state=xyz HTTP/1.1\r\nHost: 127.0.0.1:4000\r\n\r\n",
            std::string(1, '\x05') + "\r\n\nPOST http://127.0.0.1/back?x=1 HTTP/1.0\nContent-Length: 3\n\nabc",
            std::string(1, '\x30') + "GET / HTTP/1.1\r\nX: a\r\n folded\r\n\r\n"};
}

void tryInput(std::string_view input) {
    if (input.empty())
        return;
    const std::size_t cut = std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    input.remove_prefix(1);
    using State = lq::RequestHead::State;
    const lq::RequestHead whole = lq::readRequestHead(input);
    const lq::RequestHead part = lq::readRequestHead(input.substr(0, cut));
    if (part.state == State::Malformed && whole.state != State::Malformed)
        std::abort();
    if (part.state == State::Complete &&
        (whole.state != State::Complete || whole.method != part.method || whole.target != part.target))
        std::abort();
    if (whole.state == State::Complete && (whole.method.empty() || whole.target.empty()))
        std::abort();
}

} // namespace fuzz
