#include "platform/oauth_client.h"

#include "platform/http.h"

#include <glibmm/base64.h>
#include <glibmm/checksum.h>
#include <glibmm/uriutils.h>
#include <picojson.h>

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace lq::oauth {
namespace {

constexpr std::pair<const char*, std::string Tokens::*> tokenMembers[] = {
    {"access_token", &Tokens::accessToken},
    {"refresh_token", &Tokens::refreshToken},
    {"id_token", &Tokens::idToken},
};

std::string base64Url(const std::string& bytes) {
    std::string text = Glib::Base64::encode(bytes);
    std::ranges::replace(text, '+', '-');
    std::ranges::replace(text, '/', '_');
    std::erase(text, '=');
    return text;
}

std::string randomText() {
    std::random_device source("/dev/urandom");
    std::string bytes(32, '\0');
    std::ranges::generate(bytes, [&] { return static_cast<char>(source()); });
    return base64Url(bytes);
}

std::string challengeFor(const std::string& verifier) {
    Glib::Checksum checksum(Glib::Checksum::CHECKSUM_SHA256);
    checksum.update(verifier);
    std::array<guint8, 32> digest;
    gsize size = digest.size();
    checksum.get_digest(digest.data(), &size);
    return base64Url({digest.begin(), digest.end()});
}

std::string escaped(const std::string& text) {
    return Glib::uri_escape_string(text, "", false);
}

/// Leaves out the empty values.
std::string formOf(const Parameters& parameters) {
    std::string form;
    for (const auto& [name, value] : parameters) {
        if (!value.empty())
            form += (form.empty() ? "" : "&") + name + '=' + escaped(value);
    }
    return form;
}

/// A UTF-8 byte-order mark, which a JSON text may begin with, is left out.
picojson::value jsonOf(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    picojson::value value;
    return picojson::parse(value, std::string(text)).empty() ? value : picojson::value();
}

/// RFC 6749, 5.2: the endpoint answers an error with a JSON object that names it. Of those errors only `invalid_grant`
/// says that the grant is void, and that signing in again is the way on. `invalid_client` and `unauthorized_client` are
/// about the application's own registration with the service, which a new sign-in by the reader would not mend, and
/// whose grant the service may honour again once it is mended; the rest, such as `temporarily_unavailable` or
/// `slow_down`, are passing. Any other answer, such as a page of a proxy or of a network's login whatever its status,
/// is not the endpoint's at all.
bool refusesGrant(const HttpResponse& response) {
    constexpr int firstClientError = 400;
    constexpr int firstServerError = 500;
    if (response.status < firstClientError || response.status >= firstServerError)
        return false;
    const picojson::value answer = jsonOf(response.body);
    if (!answer.is<picojson::object>())
        return false;
    const picojson::value& error = answer.get("error");
    return error.is<std::string>() && error.get<std::string>() == "invalid_grant";
}

void requestTokens(const Client& client, Parameters grant, TokenCallback done,
                   const Glib::RefPtr<Gio::Cancellable>& cancellable) {
    HttpRequest request{
        .method = "POST",
        .url = client.tokenEndpoint,
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        .deadline = httpTimeout,
        .cancellable = cancellable};
    if (client.secret.empty())
        grant["client_id"] = client.id;
    else
        request.headers.emplace_back(
            "Authorization", "Basic " + Glib::Base64::encode(escaped(client.id) + ':' + escaped(client.secret)));
    request.body = formOf(grant);
    const auto answer = [done](const HttpResponse& response) {
        done({response.isOk() ? Tokens::fromJson(response.body) : std::nullopt, refusesGrant(response)});
    };
    if (!sendHttpRequest(request, answer))
        done({});
}

} // namespace

std::optional<Tokens> Tokens::fromJson(const std::string& json) {
    const picojson::value object = jsonOf(json);
    if (!object.is<picojson::object>())
        return {};
    Tokens tokens;
    for (const auto& [name, member] : tokenMembers) {
        if (const picojson::value& value = object.get(name); value.is<std::string>())
            tokens.*member = value.get<std::string>();
    }
    return tokens.accessToken.empty() && tokens.idToken.empty() ? std::nullopt : std::optional(tokens);
}

std::string Tokens::toJson() const {
    picojson::object object;
    for (const auto& [name, member] : tokenMembers)
        object.emplace(name, this->*member);
    return picojson::value(object).serialize();
}

AuthorizationRequest::AuthorizationRequest(Client requester, bool forcesLogin)
    : client(std::move(requester)), promptsLogin(forcesLogin), state(randomText()),
      codeVerifier(client.usesPkce ? randomText() : "") {}

std::string AuthorizationRequest::url() const {
    Parameters query{{"client_id", client.id},
                     {"redirect_uri", client.redirectUri},
                     {"response_type", client.responseType.empty() ? "code" : client.responseType},
                     {"scope", client.scope},
                     {"state", state},
                     {"prompt", promptsLogin ? "login" : ""}};
    if (client.usesPkce)
        query.insert({{"code_challenge", challengeFor(codeVerifier)}, {"code_challenge_method", "S256"}});
    const std::string& endpoint = client.authorizationEndpoint;
    return endpoint + (endpoint.find('?') == endpoint.npos ? '?' : '&') + formOf(query);
}

bool AuthorizationRequest::isAnsweredBy(const Parameters& redirect) const {
    const auto returned = redirect.find("state");
    return returned != redirect.end() && returned->second == state;
}

void exchangeCode(const AuthorizationRequest& request, const std::string& code, TokenCallback done,
                  const Glib::RefPtr<Gio::Cancellable>& cancellable) {
    requestTokens(request.client,
                  {{"grant_type", "authorization_code"},
                   {"code", code},
                   {"redirect_uri", request.client.redirectUri},
                   {"code_verifier", request.codeVerifier}},
                  std::move(done), cancellable);
}

void refreshTokens(const Client& client, const std::string& refreshToken, TokenCallback done,
                   const Glib::RefPtr<Gio::Cancellable>& cancellable) {
    requestTokens(client, {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}, std::move(done),
                  cancellable);
}

Parameters parametersOf(const std::string& uri) {
    const std::string address = uri.substr(0, uri.find('#'));
    const std::size_t query = address.find('?');
    if (query == address.npos)
        return {};
    Parameters parameters;
    GUriParamsIter next;
    g_uri_params_iter_init(&next, address.c_str() + query + 1, -1, "&", G_URI_PARAMS_WWW_FORM);
    for (char *name, *value; g_uri_params_iter_next(&next, &name, &value, nullptr);) {
        parameters.emplace(name, value);
        g_free(name);
        g_free(value);
    }
    return parameters;
}

} // namespace lq::oauth
