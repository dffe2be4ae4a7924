/// Small HTTP exchanges whose whole answer fits in memory: answers of services and pictures. They belong to the main
/// thread, and go through a transfer thread of their own, by its rules for every answer.
#pragma once

#include "web/pace_rule.h"

#include <giomm/cancellable.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lq {

/// How long any request may stay silent.
inline constexpr std::chrono::seconds httpTimeout{60};

/// The most that an answer of a service or a picture may be, unpacked: far more than any holds.
inline constexpr std::uint64_t mostAnswerBytes = std::uint64_t{16} << 20;
/// The pace below which an answer counts as none: far below any real line.
inline constexpr std::uint64_t leastBytesPerSecond = web::leastBytesPerSecond;
/// How long an answer may come slower than that, and how long its head may take twice over; `slow_answer_seconds` of
/// the group `network` in lumenquill.conf, 30 seconds without it.
std::chrono::milliseconds slowAnswerWindow();

/// The whole exchange of a service's answer or a picture, however slowly it comes: four windows of the pace rule, two
/// minutes without a setting.
std::chrono::seconds answerDeadline();

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// A limit on the whole exchange, redirects included; zero leaves only the limits on silence and on pace, which
    /// `sendHttpRequest` does not. A request that runs out of time is answered with no response.
    std::chrono::seconds deadline{0};
    /// Cancelling it ends the request, whose `done` is then not called.
    Glib::RefPtr<Gio::Cancellable> cancellable;
    /// The most bytes that the body of the answer may have, as it is unpacked. An answer that says it has more is
    /// refused on its head, and one that brings more is stopped there.
    std::uint64_t mostBytes = mostAnswerBytes;
};

struct HttpResponse {
    /// 0 when no response arrived.
    int status = 0;
    /// Under their names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    /// Why no response came: the server stopped answering, or its answer was past the request's bound.
    bool timedOut = false;
    bool tooLarge = false;

    bool isOk() const { return status >= 200 && status < 300; }
};

/// `done` is called once on the main thread, and never within the call. False, and no call, for an address that is not
/// http or https. Redirects are followed by the rule of `redirected`; a request without a deadline has
/// `answerDeadline`.
bool sendHttpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> done);

/// For the end of the program: lets the requests that are under way end, for at most this long.
void finishHttpRequests(std::chrono::milliseconds limit);

} // namespace lq
