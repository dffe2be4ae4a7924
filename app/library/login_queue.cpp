#include "library/login_queue.h"

#include "account/server_manager.h"
#include "library/bookshelf_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <deque>

namespace lq {
namespace {

struct Login {
    LibraryPtr library;
    std::optional<Credentials> credentials;
    bool remember;
    sigc::slot<void(const LoginResult&)> done;
};

class LoginQueue : public sigc::trackable {
public:
    LoginQueue() { LQBookShelfModule::instance().loginSignal.connect(sigc::mem_fun(*this, &LoginQueue::onResult)); }

    void add(Login login) {
        logins_.push_back(std::move(login));
        if (logins_.size() == 1)
            start(logins_.front());
    }

private:
    static void start(const Login& login) {
        LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
        if (const auto& given = login.credentials)
            bookshelf.loginWithContentProvider(latestRecordOf(login.library), given->user, given->password,
                                               login.remember);
        else
            bookshelf.loginCached(latestRecordOf(login.library));
    }

    void onResult(const std::optional<LoginFailure>& failure) {
        if (logins_.empty())
            return;
        const Login ended = logins_.front();
        logins_.pop_front();
        if (!logins_.empty())
            start(logins_.front());
        const LibraryPtr library = latestRecordOf(ended.library);
        if (!failure)
            LQServerManager::registerUserReferenceLibraryLoginWithCP(*library);
        ended.done({library, failure});
    }

    std::deque<Login> logins_;
};

} // namespace

void logIn(LibraryPtr library, std::optional<Credentials> credentials, bool remember,
           sigc::slot<void(const LoginResult&)> done) {
    static LoginQueue queue;
    queue.add({std::move(library), std::move(credentials), remember, std::move(done)});
}

std::string shownUserName(const std::string& userName) {
    return userName == tokenUserName ? "" : userName;
}

std::string signingInDetails(const std::string& libraryName, const std::string& userName) {
    const std::string shown = shownUserName(userName);
    return shown.empty() ? libraryName : libraryName + " \n" + shown;
}

void showLoginFailure(const std::string& reason, std::function<void()> dismissed) {
    const std::string text = trimmed(reason);
    LQAlert::show(LocalizedString("general-login-error-title"),
                  text.empty() ? LocalizedString("general-login-try_again") : text,
                  {{"general-ok", std::move(dismissed)}});
}

} // namespace lq
