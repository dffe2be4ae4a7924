/// The head of an HTTP request that reaches a listener of ours from outside, such as the browser's way back from a
/// sign-in: its request line and header lines, up to the blank line that ends them. Any thread may call it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lq {

/// Far more than a browser sends, cookies and a long address included.
inline constexpr std::size_t mostRequestHeadBytes = 16 * 1024;

struct RequestHead {
    enum class State {
        /// What came so far may still become a head.
        Incomplete,
        Complete,
        /// Not a request of HTTP/1: no further byte can mend it.
        Malformed,
    };

    State state = State::Incomplete;
    std::string method;
    /// The path and query that were asked for, as they stood on the wire; an absolute address is cut to them.
    std::string target;
};

/// Reads the head at the start of `bytes`, which may hold more after it. Lines may end with CR LF or LF alone, and
/// empty lines before the request line are passed over, as RFC 9112 lets a server do; a header line that goes on over
/// the next one is malformed.
RequestHead readRequestHead(std::string_view bytes);

} // namespace lq
