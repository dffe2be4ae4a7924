#include "library/sign_in.h"

#include "account/user_storage.h"
#include "library/browser_sign_in.h"
#include "library/library_routes.h"
#include "library/login_queue.h"
#include "library/login_screen.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"

namespace lq {

using namespace LQOAuthUtils;
using enum bs::dll::LoginStatus;

namespace {

void showLoggingIn(const std::string& details) {
    LQRouter::instance().hud().showProgress(LocalizedString("general-login-logging_in"), details);
}

void logInBehindOverlay(LibraryPtr library, std::optional<Credentials> credentials, bool remember,
                        sigc::slot<void()> signedIn) {
    showLoggingIn(credentials ? library->name : library->name + " \n" + library->userName);
    logIn(library, credentials, remember, [signedIn](const LoginResult& result) {
        LQRouter::instance().hud().hideProgress();
        if (!result.failure)
            return signedIn();
        // Once the library has turned them down, the next attempt asks for new credentials. A library that could not
        // be reached has turned nothing down, and they are tried again next time.
        if (result.failure->refused)
            LQBookShelfModule::instance().logout(result.library, {});
        showLoginFailure(result.failure->reason);
    });
}

void showUnreachable() {
    LQRouter::instance().hud().hideProgress();
    showLoginFailure(LocalizedString("general-login-error-2"));
}

void authorize(LibraryPtr library, sigc::slot<void()> signedIn) {
    LQRouter::instance().hud().hideProgress();
    BrowserSignIn::doAuthorizationWithContentProvider(library, [library, signedIn](const oauth::TokenResult& result) {
        LQUserStorage::instance().setBool(false, "doGoogleSignin");
        if (!result.tokens && !result.refused)
            return showUnreachable();
        const Credentials credentials = getTokenResponseValues(result.tokens.value_or(oauth::Tokens()), *library);
        if (!result.tokens || credentials.password.empty())
            return showLoginFailure(LocalizedString("general-login-error-0"));
        setContentProviderLoggedOut(*library, false);
        storeTimeoutForContentProvider(*library);
        logInBehindOverlay(library, credentials, false, signedIn);
    });
}

void doAuthorizationOrRefreshWithContentProvider(LibraryPtr library, sigc::slot<void()> signedIn) {
    showLoggingIn(library->name);
    getNewTokensUsingRefresh(library, [library, signedIn](const Refresh& refresh) {
        // The sign-in stands, and a new one in the browser would meet the same trouble.
        if (refresh.unreachable)
            showUnreachable();
        else if (refresh.credentials && !refresh.credentials->password.empty())
            logInBehindOverlay(library, refresh.credentials, true, signedIn);
        else
            authorize(library, signedIn);
    });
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
    if (!usesOAuth && !library->userName.empty())
        question += '\n' + library->userName;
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
