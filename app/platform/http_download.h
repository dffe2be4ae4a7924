/// HTTP downloads that are too large for memory. They block, so they belong on a thread of their own.
#pragma once

#include "platform/http.h"

#include <cstdint>
#include <stop_token>

namespace lq {

/// Gets each piece of the body, and the announced size of the whole or 0. False ends the download.
using BodyConsumer = std::function<bool(std::string_view bytes, std::uint64_t expected)>;

/// How a download ended.
struct DownloadOutcome {
    /// The server answered with success and the whole body was consumed.
    bool complete = false;
    /// Why it did not, when the rules of every transfer stopped it: the server stopped answering, or sent more than
    /// the request's `mostBytes`.
    bool timedOut = false;
    bool tooLarge = false;

    explicit operator bool() const { return complete; }
};

/// The body is taken as it is sent and bounded by the request's `mostBytes`; one sent packed although it was asked for
/// as it is fails. Redirects are followed by the rule of `redirected`.
DownloadOutcome downloadHttp(const HttpRequest& request, std::stop_token stop, const BodyConsumer& consume);

} // namespace lq
