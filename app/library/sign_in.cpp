#include "library/sign_in.h"

#include "account/user_storage.h"
#include "library/browser_sign_in.h"
#include "library/library_routes.h"
#include "library/login_queue.h"
#include "library/login_screen.h"
#include "library/oauth_utils.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"

namespace lq {

using namespace LQOAuthUtils;
using enum bs::dll::LoginStatus;

namespace {

/// What the "Signing in" overlay waits for, which Escape ends: whatever arrives after that is let go.
using Attempt = Glib::RefPtr<Gio::Cancellable>;

/// Where the credentials of a login came from.
enum class Source {
    Remembered,
    /// A token from a refresh of the stored grant, which the reader did not see.
    Refreshed,
    /// A token that the reader has just obtained in the browser.
    Browser,
};

void showLoggingIn(const std::string& details, const Attempt& attempt) {
    LQRouter::instance().hud().showProgress(LocalizedString("general-login-logging_in"), details,
                                            [attempt] { attempt->cancel(); });
}

void authorize(LibraryPtr library, sigc::slot<void()> signedIn, const std::string& why = {});

/// Forgets the grant of a token that the library turned down.
void forgetGrant(const LibraryPtr& library) {
    resetContentProviderTimeout(*library);
    storeAuthState({}, *library);
}

/// A token that the library turns down as soon as it was refreshed means that the grant behind it no longer serves (RFC
/// 6750, 3.1: the token is void, or lacks a scope that the reader left out): only a new sign-in in the browser mends
/// it.
void signInAgainInTheBrowser(LibraryPtr library, sigc::slot<void()> signedIn) {
    forgetGrant(library);
    authorize(library, signedIn, LocalizedString("libraryLogin-browser_again"));
}

void logInBehindOverlay(LibraryPtr library, std::optional<Credentials> credentials, bool remember,
                        sigc::slot<void()> signedIn, Source source = Source::Remembered) {
    const Attempt attempt = Gio::Cancellable::create();
    showLoggingIn(credentials ? library->name : signingInDetails(library->name, LQOAuthUtils::readerNameOf(*library)),
                  attempt);
    logIn(library, credentials, remember, [library, signedIn, source, attempt](const LoginResult& result) {
        if (attempt->is_cancelled())
            return;
        LQRouter::instance().hud().hideProgress();
        if (!result.failure) {
            // Only a sign-in in the browser that the library took counts as one.
            if (source == Source::Browser) {
                setContentProviderLoggedOut(*library, false);
                storeTimeoutForContentProvider(*library);
            }
            return signedIn();
        }
        // Once the library has turned them down, the next attempt asks for new credentials. A library that could not
        // be reached has turned nothing down, and they are tried again next time.
        if (!result.failure->refused)
            return showLoginFailure(result.failure->reason);
        LQBookShelfModule::instance().logout(result.library, {});
        if (source == Source::Refreshed)
            return signInAgainInTheBrowser(result.library, signedIn);
        // A token from the browser that the library turns down would be turned down again, however often the browser
        // gave one: the sign-in ends here, and only the reader starts another.
        if (source == Source::Browser) {
            forgetGrant(result.library);
            return showLoginFailure(LocalizedString("general-login-error-0"));
        }
        // A catalogue turns a token down by its status alone, which speaks of no user name or password.
        showLoginFailure(result.library->signsInWithToken ? LocalizedString("general-login-token_refused")
                                                          : result.failure->reason);
    });
}

void showUnreachable() {
    LQRouter::instance().hud().hideProgress();
    showLoginFailure(LocalizedString("general-login-error-2"));
}

void authorize(LibraryPtr library, sigc::slot<void()> signedIn, const std::string& why) {
    LQRouter::instance().hud().hideProgress();
    const auto exchanged = [library, signedIn](const oauth::TokenResult& result) {
        LQUserStorage::instance().setBool(false, "doGoogleSignin");
        if (!result.tokens && !result.refused)
            return showUnreachable();
        const Credentials credentials = getTokenResponseValues(result.tokens.value_or(oauth::Tokens()), *library);
        if (!result.tokens || credentials.password.empty())
            return showLoginFailure(LocalizedString("general-login-error-0"));
        logInBehindOverlay(library, credentials, false, signedIn, Source::Browser);
    };
    BrowserSignIn::doAuthorizationWithContentProvider(library, exchanged, why);
}

void doAuthorizationOrRefreshWithContentProvider(LibraryPtr library, sigc::slot<void()> signedIn) {
    const Attempt attempt = Gio::Cancellable::create();
    showLoggingIn(library->name, attempt);
    const auto refreshed = [library, signedIn](const Refresh& refresh) {
        // The sign-in stands, and a new one in the browser would meet the same trouble.
        if (refresh.unreachable)
            showUnreachable();
        else if (refresh.credentials && !refresh.credentials->password.empty())
            logInBehindOverlay(library, refresh.credentials, true, signedIn, Source::Refreshed);
        else
            authorize(library, signedIn);
    };
    getNewTokensUsingRefresh(library, refreshed, attempt);
}

void showLogin(LibraryPtr library, sigc::slot<void()> signedIn, LoginPlacement placement) {
    LQRouter& router = LQRouter::instance();
    if (placement == LoginPlacement::FirstLevel)
        return router.showFirstLevel(std::make_unique<LQLoginVC>(library, signedIn));
    router.pushVC(std::make_unique<LQLoginVC>(library, [&router, signedIn] {
        router.popView();
        signedIn();
    }));
}

} // namespace

void signInIfNeeded(LibraryPtr library, sigc::slot<void()> signedIn, LoginPlacement placement) {
    library = latestRecordOf(library);
    const bs::dll::LoginStatus status = library->loginStatus;
    if (contentProviderHasOAuthLogin(*library)) {
        if (hasContentProviderTimedOut(*library) || status == SignedOut)
            return doAuthorizationOrRefreshWithContentProvider(library, signedIn);
    } else if (status == SignedOut) {
        return showLogin(library, signedIn, placement);
    } else if (status == Remembered) {
        return logInBehindOverlay(library, std::nullopt, true, signedIn);
    }
    signedIn();
}

void signOut(LibraryPtr library, sigc::slot<void()> done) {
    if (contentProviderHasOAuthLogin(*library)) {
        resetContentProviderTimeout(*library);
        setContentProviderLoggedOut(*library, true);
        storeAuthState({}, *library);
    }
    LQBookShelfModule::instance().logout(latestRecordOf(library), [done](bool) { done(); });
}

void logoutPressed(LibraryPtr library) {
    const bool usesOAuth = contentProviderHasOAuthLogin(*library);
    std::string question = LocalizedString("general-login-logout_msg");
    if (const std::size_t place = question.find("%s"); place != question.npos)
        question.replace(place, 2, library->name);
    if (const std::string user = shownUserName(library->userName); !usesOAuth && !user.empty())
        question += '\n' + user;
    const auto leave = [library, usesOAuth] {
        if (usesOAuth)
            showMyBooks();
        else
            showLogin(
                library, [library] { showCategoriesWithContentProvider(library); }, LoginPlacement::FirstLevel);
    };
    LQAlert::show(LocalizedString("general-login-logout"), question,
                  {{"general-no"}, {"general-login-logout", [library, leave] { signOut(library, leave); }}});
}

bool isSignedOut(const LibraryPtr& library) {
    const bs::dll::LoginStatus status = latestRecordOf(library)->loginStatus;
    return status == SignedOut || status == Remembered;
}

void tellSignedOut(LibraryPtr library) {
    std::string message = LocalizedString("library-signed_out_msg");
    if (const std::size_t place = message.find("%s"); place != message.npos)
        message.replace(place, 2, library->name);
    LQAlert::show(LocalizedString("library-signed_out"), message,
                  {{"general-cancel"}, {"general-login-login_button", [library] { openLibrary(library); }}});
}

bool requireOnline() {
    const bool online = LQBookShelfModule::instance().isOnline();
    if (!online)
        showConnectionIssue();
    return online;
}

void showConnectionIssue() {
    LQAlert::showOK(LocalizedString("general-connection_issue_title"), LocalizedString("general-connection_issue_msg"));
}

} // namespace lq
