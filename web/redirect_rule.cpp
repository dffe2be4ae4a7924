#include "web/redirect_rule.h"

#include <algorithm>
#include <cctype>

namespace web {

int standardPort(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

bool isFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool mayReceiveCredentials(const Origin& first, const Origin& target) {
    if (first == target)
        return true;
    return first.host == target.host && first.scheme == "http" && first.port == standardPort("http") &&
           target.scheme == "https" && target.port == standardPort("https");
}

bool isDowngrade(const Origin& from, const Origin& to) {
    return from.scheme == "https" && to.scheme == "http";
}

bool passesToAnyOrigin(std::string_view name) {
    constexpr std::string_view neutral[] = {"accept",       "accept-encoding", "accept-language",
                                            "content-type", "range",           "user-agent"};
    return std::ranges::any_of(neutral, [&](std::string_view kept) {
        return std::ranges::equal(kept, name,
                                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    });
}

std::string methodAfter(int status, std::string_view method) {
    const bool keeps =
        status == 307 || status == 308 || (status != 303 && method != "POST") || (status == 303 && method == "HEAD");
    return keeps ? std::string(method) : "GET";
}

} // namespace web
