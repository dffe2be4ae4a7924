/// The one rule by which the application's requests follow a redirect, whoever sends them. Any thread may call it.
#pragma once

#include "platform/http.h"
#include "web/redirect_rule.h"

#include <optional>

namespace lq {

/// Where a request has been led so far.
struct RedirectTrail {
    explicit RedirectTrail(std::string first) : firstUrl(std::move(first)) {}

    std::string firstUrl;
    int hops = 0;
    /// False from the first step on which the request's own headers could not go with it: they stay behind for good.
    bool carriesCredentials = true;
};

inline constexpr int mostRedirects = web::mostRedirects;

/// The request that a redirect leads `asked` to, with 301, 302, 303, 307 or 308 and its Location: none past
/// `mostRedirects`, for a Location that is not http or https, and for a body that could only go on to another origin.
/// The request's own headers, which may hold a credential, go only to the first request's origin, or to its host over
/// https in place of http on the standard ports, and never after a step from https to http; headers that only
/// describe what is asked for go everywhere.
std::optional<HttpRequest> redirected(const HttpRequest& asked, int status, const std::string& location,
                                      RedirectTrail& trail);

} // namespace lq
