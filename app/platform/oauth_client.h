/// The client's side of OAuth 2's authorization-code flow, with PKCE and refreshing. It belongs to the main thread, and
/// logs nothing, because nearly all that it handles is secret.
#pragma once

#include <giomm/cancellable.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lq::oauth {

using Parameters = std::map<std::string, std::string>;

struct Client {
    std::string authorizationEndpoint;
    std::string tokenEndpoint;
    std::string id;
    std::string secret;
    std::string redirectUri;
    std::string responseType;
    std::string scope;
    bool usesPkce = false;
};

struct Tokens {
    std::string accessToken;
    std::string refreshToken;
    std::string idToken;

    /// As a token endpoint writes them. None without an access token or an ID token.
    static std::optional<Tokens> fromJson(const std::string& json);
    std::string toJson() const;
};

struct AuthorizationRequest {
    /// With a fresh state and, for PKCE, a fresh verifier.
    AuthorizationRequest(Client requester, bool forcesLogin);

    /// What the browser is to open.
    std::string url() const;
    /// Whether a redirect with these parameters answers this very request.
    bool isAnsweredBy(const Parameters& redirect) const;

    Client client;
    bool promptsLogin;
    std::string state;
    std::string codeVerifier;
};

struct TokenResult {
    std::optional<Tokens> tokens;
    /// The token endpoint itself said that the grant is void: the code or the refresh token is expired, revoked or
    /// unknown. Without tokens and without this, the endpoint was not reached or said nothing of the grant, which then
    /// stands as it was.
    bool refused = false;
};

using TokenCallback = std::function<void(const TokenResult&)>;

/// A token request ends within `httpTimeout`, however the endpoint answers; one that runs out of time got no answer.
/// Once `cancellable` is cancelled, `done` is not called.
void exchangeCode(const AuthorizationRequest& request, const std::string& code, TokenCallback done,
                  const Glib::RefPtr<Gio::Cancellable>& cancellable = {});
void refreshTokens(const Client& client, const std::string& refreshToken, TokenCallback done,
                   const Glib::RefPtr<Gio::Cancellable>& cancellable = {});

/// The decoded query of an address.
Parameters parametersOf(const std::string& uri);

} // namespace lq::oauth
