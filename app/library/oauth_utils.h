/// A library's OAuth 2 settings, and what is kept of its sign-ins. It belongs to the main thread.
#pragma once

#include "library/records.h"
#include "platform/oauth_client.h"

namespace lq {

struct Credentials {
    std::string user;
    std::string password;
};

/// Tells the engine's providers that the password is an access token.
inline constexpr char tokenUserName[] = "**SET_TOKEN**";

namespace LQOAuthUtils {

using Library = LQContentProviderWrap;
/// The tokens of an authorised library.
using AuthState = std::optional<oauth::Tokens>;

/// The setting with "_ios" after its name, or else the plain one. Null when there is neither.
const std::string* getField(const std::string& name, const Library& library);
bool contentProviderHasOAuthLogin(const Library& library);
oauth::AuthorizationRequest getAuthRequestForContentProvider(const Library& library);

/// What the bookshelf engine's login takes.
Credentials getTokenResponseValues(const oauth::Tokens& tokens, const Library& library);
/// The name that the reader is known by at the library, which may be shown and reported. Empty when the library knows
/// them by a token alone: a sign-in with a token has `tokenUserName`, and an OAuth sign-in whose user name is taken
/// from the token answer has a credential.
std::string readerNameOf(const Library& library);
/// What a refresh came to.
struct Refresh {
    /// None without a refresh token, and when the library gives no new tokens.
    std::optional<Credentials> credentials;
    /// The library's token endpoint could not be reached, or answered without a word on the grant. The sign-in is
    /// kept, and it is no use to sign in anew for now.
    bool unreachable = false;
};

/// Only the token endpoint's refusal of the grant deletes the state. Once `cancellable` is cancelled, nothing is stored
/// and `done` is not called.
void getNewTokensUsingRefresh(LibraryPtr library, std::function<void(const Refresh&)> done,
                              const Glib::RefPtr<Gio::Cancellable>& cancellable = {});
/// Stores tokens that were obtained elsewhere.
Credentials buildPreparedAuthStateForContentProvider(const Library& library, const std::string& accessToken,
                                                     const std::string& refreshToken);

/// None deletes the state. The keyring may ask for its password, so it is only ever used from another thread.
void storeAuthState(const AuthState& state, const Library& library);
void retrieveAuthStateForContentProvider(const Library& library, std::function<void(const AuthState&)> done);

/// A library counts as signed in until its time-out has passed, or the program ends.
void storeTimeoutForContentProvider(const Library& library);
bool hasContentProviderTimedOut(const Library& library);
void resetContentProviderTimeout(const Library& library);

/// A library that was signed out of asks for the password again, whatever the browser remembers.
void setContentProviderLoggedOut(const Library& library, bool loggedOut);
bool getContentProviderLoggedOut(const Library& library);

} // namespace LQOAuthUtils
} // namespace lq
