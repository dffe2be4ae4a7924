#include "platform/http_redirect.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace lq {
namespace {

struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
};

std::optional<Origin> originOf(const std::string& url) {
    const std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr),
                                                            g_uri_unref);
    if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get()))
        return {};
    const auto lowered = [](const char* text) {
        const std::unique_ptr<char, decltype(&g_free)> lower(g_ascii_strdown(text, -1), g_free);
        return std::string(lower.get());
    };
    Origin origin{lowered(g_uri_get_scheme(uri.get())), lowered(g_uri_get_host(uri.get())), g_uri_get_port(uri.get())};
    if (origin.scheme != "http" && origin.scheme != "https")
        return {};
    if (origin.port < 0)
        origin.port = origin.scheme == "https" ? 443 : 80;
    return origin;
}

bool mayReceiveCredentials(const Origin& first, const Origin& target) {
    if (first.host != target.host)
        return false;
    if (first.scheme == target.scheme)
        return first.port == target.port;
    return first.scheme == "http" && first.port == 80 && target.scheme == "https" && target.port == 443;
}

/// Headers that say only what is asked for, and hold nothing of the one who asks.
bool describesTheRequest(const std::string& name) {
    constexpr std::string_view neutral[] = {"Accept", "Accept-Encoding", "Accept-Language", "Content-Type", "Range"};
    return std::ranges::any_of(neutral, [&](std::string_view kept) {
        return kept.size() == name.size() && g_ascii_strncasecmp(kept.data(), name.data(), name.size()) == 0;
    });
}

std::string resolved(const std::string& base, const std::string& location) {
    char* whole = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_NONE, nullptr);
    std::string text = whole ? whole : "";
    g_free(whole);
    return text;
}

} // namespace

bool isFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<HttpRequest> redirected(const HttpRequest& asked, int status, const std::string& location,
                                      RedirectTrail& trail) {
    if (!isFollowedRedirect(status) || trail.hops >= mostRedirects || location.empty())
        return {};
    HttpRequest next = asked;
    next.url = resolved(asked.url, location);
    const auto from = originOf(asked.url);
    const auto first = originOf(trail.firstUrl);
    const auto target = originOf(next.url);
    if (!from || !first || !target)
        return {};

    // As browsers do: a form sent on with 301 or 302 becomes a GET, and 303 asks for another resource.
    const bool keepsMethod = status == 307 || status == 308 || (status != 303 && next.method != "POST") ||
                             (status == 303 && next.method == "HEAD");
    if (!keepsMethod) {
        next.method = "GET";
        next.body.clear();
        std::erase_if(next.headers,
                      [](const auto& header) { return g_ascii_strcasecmp(header.first.c_str(), "Content-Type") == 0; });
    }
    const bool downgrades = from->scheme == "https" && target->scheme == "http";
    if (trail.carriesCredentials && (downgrades || !mayReceiveCredentials(*first, *target)))
        trail.carriesCredentials = false;
    if (!trail.carriesCredentials) {
        // A body, such as a sign-in's form, may be as secret as a header.
        if (!next.body.empty())
            return {};
        std::erase_if(next.headers, [](const auto& header) { return !describesTheRequest(header.first); });
    }
    ++trail.hops;
    return next;
}

} // namespace lq
