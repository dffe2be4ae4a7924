#include "library/sign_in.h"

#include "account/server_manager.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/text_format.h"

namespace lq {

void signInIfNeeded(LibraryPtr library, sigc::slot<void()> signedIn) {
    using enum bs::dll::LoginStatus;
    if (library->loginStatus == NotNeeded || library->loginStatus == SignedIn)
        return signedIn();

    LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    LQRouter::instance().hud().showProgress(LocalizedString("general-login-logging_in"), library->name);
    static sigc::connection waiting;
    waiting.disconnect();
    waiting = bookshelf.loginSignal.connect([library, signedIn](const std::optional<std::string>& failure) {
        waiting.disconnect();
        LQRouter::instance().hud().hideProgress();
        if (failure) {
            return LQAlert::showOK(LocalizedString("general-login-error-title"),
                                   failure->empty() ? LocalizedString("general-login-try_again") : trimmed(*failure));
        }
        LQServerManager::registerUserReferenceLibraryLoginWithCP(library->id, library->userName);
        signedIn();
    });
    bookshelf.loginCached(library);
}

bool requireOnline() {
    const bool online = LQBookShelfModule::instance().isOnline();
    if (!online)
        LQAlert::showOK(LocalizedString("general-connection_issue_title"),
                        LocalizedString("general-connection_issue_msg"));
    return online;
}

} // namespace lq
