/// The one rule by which every request follows a redirect, in the library core and in the application alike. It works
/// on origins, which each side reads from an address with its own toolkit. Any thread may call it.
#pragma once

#include <string>
#include <string_view>

namespace web {

/// Scheme and host in lower case, and the port, the scheme's standard one where the address names none.
struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;

    bool operator==(const Origin&) const = default;
};

/// Enough for a move to https, a trailing slash and a content delivery network, and far short of a loop.
inline constexpr int mostRedirects = 5;

/// The port of `scheme` where an address names none: 443 for https, 80 otherwise.
int standardPort(std::string_view scheme);

/// A status whose Location is followed: each of those that send the request on, which content delivery networks use
/// alike. 300 names no single address and 305 asks for a proxy, so neither is followed.
bool isFollowedRedirect(int status);

/// A credential for `first` may go to `target`: that origin, or the same host over https in place of http, each on
/// its standard port.
bool mayReceiveCredentials(const Origin& first, const Origin& target);
/// A step from `from` to `to` leaves https for http, after which no credential goes anywhere.
bool isDowngrade(const Origin& from, const Origin& to);

/// Headers that say only what is asked for and hold nothing of who asks, so that they go on to any origin. The name is
/// compared ignoring case.
bool passesToAnyOrigin(std::string_view name);

/// The method that a redirect of `status` sends on, as browsers do: a form sent on with 301 or 302 becomes a GET, and
/// 303 asks for another resource with a GET, though a HEAD stays one.
std::string methodAfter(int status, std::string_view method);

} // namespace web
