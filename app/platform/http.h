/// Small HTTP exchanges whose whole answer fits in memory. They belong to the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lq {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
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
