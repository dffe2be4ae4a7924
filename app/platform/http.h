/// Small HTTP exchanges whose whole answer fits in memory. They belong to the main thread.
#pragma once

#include <giomm/cancellable.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lq {

/// How long any request may stay silent.
inline constexpr std::chrono::seconds httpTimeout{60};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// A limit on the whole exchange, which a server that sends a byte now and then never reaches otherwise; zero
    /// leaves only the limit on silence. A request that runs out of time is answered with no response.
    std::chrono::seconds deadline{0};
    /// Cancelling it ends the request, whose `done` is then not called.
    Glib::RefPtr<Gio::Cancellable> cancellable;
};

struct HttpResponse {
    /// 0 when no response arrived.
    int status = 0;
    /// Under their names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    bool isOk() const { return status >= 200 && status < 300; }
};

/// `done` is called once, and never within the call. False, and no call, for an address that is not http or https. A
/// request with headers of its own is not redirected, because they may be secret.
bool sendHttpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> done);

/// For the end of the program: lets the requests that are under way end, for at most this long.
void finishHttpRequests(std::chrono::milliseconds limit);

} // namespace lq
