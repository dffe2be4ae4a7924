#include "library/oauth_utils.h"

#include "account/user_storage.h"
#include "platform/background.h"
#include "platform/secrets.h"
#include "shell/text_format.h"

#include <glibmm/regex.h>

namespace lq::LQOAuthUtils {
namespace {

constexpr char logoutsKey[] = "contentProviderOAuthLogouts";

/// The states that this run has read or written, in front of the slow store.
class StateStore {
public:
    static StateStore& instance() {
        static StateStore store;
        return store;
    }

    void write(const std::string& name, const AuthState& state) {
        const std::scoped_lock lock(mutex_);
        known_[name] = state;
        // Tasks may overtake each other, so each writes whatever is the latest by then.
        worker_.add([this, name](std::stop_token) {
            if (const AuthState latest = read(name))
                Secrets::store(name, latest->toJson());
            else
                Secrets::remove(name);
        });
    }

    void fetch(const std::string& name, sigc::slot<void(const AuthState&)> done) {
        worker_.add([this, name, reply = calledOnMainThread(std::move(done))](std::stop_token) { reply(read(name)); });
    }

private:
    AuthState read(const std::string& name) {
        std::unique_lock lock(mutex_);
        if (!known_.contains(name)) {
            lock.unlock();
            const AuthState stored = oauth::Tokens::fromJson(Secrets::load(name).value_or(""));
            lock.lock();
            known_.emplace(name, stored);
        }
        return known_[name];
    }

    std::mutex mutex_;
    std::map<std::string, AuthState> known_;
    BackgroundQueue worker_;
};

std::string stateName(const Library& library) {
    return "Quorvin.Lumenquill.OAuth.State." + library.id;
}

std::map<std::string, std::chrono::sys_seconds>& deadlines() {
    static std::map<std::string, std::chrono::sys_seconds> byLibrary;
    return byLibrary;
}

std::string setting(const std::string& name, const Library& library) {
    const std::string* value = getField(name, library);
    return value ? *value : "";
}

int integerSetting(const std::string& name, const Library& library) {
    return static_cast<int>(std::clamp<double>(leadingNumber(setting(name, library)), 0, INT_MAX));
}

oauth::Client clientOf(const Library& library) {
    return {
        .authorizationEndpoint = setting("oauth2_authorize", library),
        .tokenEndpoint = setting("oauth2_access_token", library),
        .id = setting("oauth2_clientid", library),
        .secret = setting("oauth2_client_secret", library),
        .redirectUri = setting("oauth2_redirect", library),
        .responseType = setting("oauth2_type", library),
        .scope = setting(getField("oauth2_scope_refresh", library) ? "oauth2_scope_refresh" : "oauth2_scope", library),
        .usesPkce = integerSetting("oauth2_pkce", library) == 1,
    };
}

/// The tokens under the names that a library's settings give them.
NamedValues tokensByName(const oauth::Tokens& tokens) {
    return {{"idToken", tokens.idToken}, {"accessToken", tokens.accessToken}, {"refreshToken", tokens.refreshToken}};
}

std::string getValueFromResponse(const oauth::Tokens& tokens, const std::string& name, const std::string& fallback) {
    const NamedValues named = tokensByName(tokens);
    const std::string& value = named.find(name) ? *named.find(name) : name;
    return value.empty() ? fallback : value;
}

} // namespace

const std::string* getField(const std::string& name, const Library& library) {
    const NamedValues& settings = library.categories.renderInfo;
    const std::string* preferred = settings.find(name + "_ios");
    return preferred ? preferred : settings.find(name);
}

bool contentProviderHasOAuthLogin(const Library& library) {
    return Glib::Regex::match_simple(R"(^\s*[+-]?0*[1-9YyTt])", setting("oauth2_login", library));
}

oauth::AuthorizationRequest getAuthRequestForContentProvider(const Library& library) {
    return {clientOf(library), getContentProviderLoggedOut(library)};
}

Credentials getTokenResponseValues(const oauth::Tokens& tokens, const Library& library) {
    const std::string password = setting("oauth2_password_token", library);
    return {getValueFromResponse(tokens, setting("oauth2_username_token", library), tokenUserName),
            getValueFromResponse(tokens, password.empty() ? "accessToken" : password, "")};
}

std::string readerNameOf(const Library& library) {
    const std::string source = setting("oauth2_username_token", library);
    const bool fromTokens = contentProviderHasOAuthLogin(library) && tokensByName({}).find(source);
    return fromTokens || library.userName == tokenUserName ? "" : library.userName;
}

void getNewTokensUsingRefresh(LibraryPtr library, std::function<void(const Refresh&)> done,
                              const Glib::RefPtr<Gio::Cancellable>& cancellable) {
    retrieveAuthStateForContentProvider(*library, [library, done, cancellable](const AuthState& state) {
        if (cancellable && cancellable->is_cancelled())
            return;
        if (!state || state->refreshToken.empty())
            return done({});
        oauth::refreshTokens(
            clientOf(*library), state->refreshToken,
            [=](oauth::TokenResult result) {
                if (!result.tokens) {
                    if (result.refused)
                        storeAuthState({}, *library);
                    return done({.unreachable = !result.refused});
                }
                if (result.tokens->refreshToken.empty())
                    result.tokens->refreshToken = state->refreshToken;
                storeTimeoutForContentProvider(*library);
                storeAuthState(result.tokens, *library);
                done({getTokenResponseValues(*result.tokens, *library)});
            },
            cancellable);
    });
}

Credentials buildPreparedAuthStateForContentProvider(const Library& library, const std::string& accessToken,
                                                     const std::string& refreshToken) {
    const oauth::Tokens tokens{accessToken, refreshToken};
    storeAuthState(tokens, library);
    return getTokenResponseValues(tokens, library);
}

void storeAuthState(const AuthState& state, const Library& library) {
    StateStore::instance().write(stateName(library), state);
}

void retrieveAuthStateForContentProvider(const Library& library, std::function<void(const AuthState&)> done) {
    StateStore::instance().fetch(stateName(library), std::move(done));
}

void storeTimeoutForContentProvider(const Library& library) {
    using namespace std::chrono;
    deadlines()[library.id] =
        floor<seconds>(system_clock::now()) + seconds(integerSetting("oauth2_login_timeout", library));
}

bool hasContentProviderTimedOut(const Library& library) {
    const auto deadline = deadlines().find(library.id);
    return deadline == deadlines().end() || std::chrono::system_clock::now() > deadline->second;
}

void resetContentProviderTimeout(const Library& library) {
    deadlines().erase(library.id);
}

void setContentProviderLoggedOut(const Library& library, bool loggedOut) {
    LQUserStorage::instance().setBool(true, logoutsKey);
    LQUserStorage::instance().setBool(loggedOut, logoutsKey + ('.' + library.id));
}

bool getContentProviderLoggedOut(const Library& library) {
    const LQUserStorage& storage = LQUserStorage::instance();
    return !storage.boolForKey(logoutsKey) || storage.boolForKey(logoutsKey + ('.' + library.id));
}

} // namespace lq::LQOAuthUtils
