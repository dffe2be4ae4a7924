#include "platform/http_redirect.h"

#include <glib.h>
#include <ust/gobject_ptr.h>

#include "web/redirect_rule.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace lq {
namespace {

std::optional<web::Origin> originOf(const std::string& url) {
    const ust::Owned<GUri, g_uri_unref> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get()))
        return {};
    const auto lowered = [](const char* text) {
        const ust::Owned<char, g_free> lower(g_ascii_strdown(text, -1));
        return std::string(lower.get());
    };
    web::Origin origin{lowered(g_uri_get_scheme(uri.get())), lowered(g_uri_get_host(uri.get())),
                       g_uri_get_port(uri.get())};
    if (origin.scheme != "http" && origin.scheme != "https")
        return {};
    if (origin.port < 0)
        origin.port = web::standardPort(origin.scheme);
    return origin;
}

std::string resolved(const std::string& base, const std::string& location) {
    char* whole = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_NONE, nullptr);
    std::string text = whole ? whole : "";
    g_free(whole);
    return text;
}

} // namespace

std::optional<HttpRequest> redirected(const HttpRequest& asked, int status, const std::string& location,
                                      RedirectTrail& trail) {
    if (!web::isFollowedRedirect(status) || trail.hops >= web::mostRedirects || location.empty())
        return {};
    HttpRequest next = asked;
    next.url = resolved(asked.url, location);
    const auto from = originOf(asked.url);
    const auto first = originOf(trail.firstUrl);
    const auto target = originOf(next.url);
    if (!from || !first || !target)
        return {};

    if (const std::string method = web::methodAfter(status, next.method); method != next.method) {
        next.method = method;
        next.body.clear();
        std::erase_if(next.headers,
                      [](const auto& header) { return g_ascii_strcasecmp(header.first.c_str(), "Content-Type") == 0; });
    }
    if (trail.carriesCredentials && (web::isDowngrade(*from, *target) || !web::mayReceiveCredentials(*first, *target)))
        trail.carriesCredentials = false;
    if (!trail.carriesCredentials) {
        // A body, such as a sign-in's form, may be as secret as a header.
        if (!next.body.empty())
            return {};
        std::erase_if(next.headers, [](const auto& header) { return !web::passesToAnyOrigin(header.first); });
    }
    ++trail.hops;
    return next;
}

} // namespace lq
