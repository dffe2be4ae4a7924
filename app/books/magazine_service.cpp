#include "books/magazine_service.h"

#include "library/bookshelf_module.h"

namespace lq {

LQMagazineService::LQMagazineService() {
    LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    bookshelf.userMagazinesSignal.connect(sigc::mem_fun(*this, &LQMagazineService::onMagazines));
    // The subscriptions can only be listed once their libraries are known.
    const auto listAgain = [this, &bookshelf] {
        if (!isLogining_)
            bookshelf.getUserNewspapers(true);
    };
    bookshelf.updateLibrariesSignal.connect(sigc::track_obj(listAgain, *this));
    bookshelf.getUserNewspapers(true);
}

void LQMagazineService::onMagazines() {
    if (!isLogining_)
        isLogining_ = loginNext();
    updateMagazines(LQBookShelfModule::instance().getUserMagazines());
}

bool LQMagazineService::loginNext() {
    const LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    if (!bookshelf.isOnline())
        return false;
    for (const MagazinePtr& magazine : bookshelf.getUserMagazines()) {
        const LibraryPtr library = bookshelf.getProviderForID(magazine->contentProviderId);
        if (library && library->loginStatus == bs::dll::LoginStatus::Remembered && tried_.insert(library->id).second) {
            logIn(library, std::nullopt, true, sigc::mem_fun(*this, &LQMagazineService::onLogin));
            startLoginToContentProvider(*library);
            return true;
        }
    }
    return false;
}

void LQMagazineService::onLogin(const LoginResult& result) {
    if (result.failure)
        loginFailed(result);
    isLogining_ = loginNext();
    if (!isLogining_)
        LQBookShelfModule::instance().getUserNewspapers(false);
}

} // namespace lq
