#include "books/my_newspapers_screen.h"

#include "books/editions_screen.h"
#include "library/choose_library_screen.h"
#include "library/sign_in.h"
#include "reader/reader_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {
namespace {

void chooseLibrary() {
    if (requireOnline())
        LQRouter::instance().pushVC(std::make_unique<LQChooseLibraryVC>());
}

} // namespace

// The list is named by what it holds, as the screen's title names the place: named alike, the place was said twice.
LQMyNewspapersVC::LQMyNewspapersVC() : list_(LocalizedString("myNewspapers-list")) {
    setNavigationTittle(LocalizedString("leftMenu-my_newspapers"));
    addRightItem(iconButton("list-add-symbolic", "myNewspapers-add", chooseLibrary));
    list_.rowChosen.connect([this](std::size_t row) {
        LQRouter::instance().pushVC(std::make_unique<LQNewspaperEditionsVC>(magazines_.at(row)));
    });
    list_.removalAsked.connect([this](std::size_t row) { confirmUnsubscribe(magazines_.at(row)); });
    placeholder_.setTitle(LocalizedString("general-empty-mynewspapers"), "application-rss+xml-symbolic", "");
    placeholder_.addAction(LocalizedString("myNewspapers-add"), chooseLibrary);
    pack_start(list_);
    pack_start(placeholder_);
}

void LQMyNewspapersVC::viewWillAppear() {
    LQReaderModule::instance().releaseDocument();
    placeholder_.standInFor(list_, false, [this] { list_.focusRows(); });
    beginFetch();
    magazineService_.emplace();
    magazineService_->updateMagazines.connect([this](const Magazines& magazines) { updateMagazines(magazines); });
    magazineService_->startLoginToContentProvider.connect(
        [this](const LQContentProviderWrap& library) { beginFetch(library.name); });
    magazineService_->loginFailed.connect(
        [](const LoginResult& result) { showLoginFailure(result.library->name + '\n' + result.failure->reason); });
}

void LQMyNewspapersVC::viewDidAppear() {
    if (placeholder_.get_visible())
        placeholder_.focus();
    else
        list_.focusRows();
}

void LQMyNewspapersVC::viewWillDisappear() {
    WaitingScreen::viewWillDisappear();
    magazineService_.reset();
}

void LQMyNewspapersVC::beginFetch(const std::string& libraryName) {
    beginWait("myNewspapers-fetching_newspapers",
              LocalizedString("general-please_wait") + (libraryName.empty() ? "" : '\n' + libraryName));
}

void LQMyNewspapersVC::updateMagazines(const Magazines& magazines) {
    magazines_ = magazines;
    std::vector<TextList::Row> rows;
    for (const MagazinePtr& magazine : magazines_)
        rows.push_back({magazine->name, magazine->unreadEditionsString(LQBookShelfModule::instance().isOnline())});
    list_.setRows(std::move(rows));
    if (!magazineService_->isLogining())
        endWait();
    placeholder_.standInFor(list_, magazines_.empty(), [this] { list_.focusRows(); });
}

void LQMyNewspapersVC::confirmUnsubscribe(MagazinePtr magazine) {
    if (!magazine->autoDownload)
        return LQRouter::instance().hud().announce(LocalizedString("myNewspapers-automatic_subscription_service"));
    const sigc::slot<void()> confirmed = whileShown([this, magazine] {
        Magazines remaining = magazines_;
        std::erase(remaining, magazine);
        updateMagazines(remaining);
        beginFetch();
        unsubscribe(magazine);
    });
    LQAlert::show(magazine->name, LocalizedString("myNewspapers-unsubscribe_question"),
                  {{"general-cancel"}, {"myNewspapers-unsubscribe", confirmed}});
}

void showMyNewsPapers() {
    LQRouter::instance().showFirstLevel(std::make_unique<LQMyNewspapersVC>());
}

void unsubscribe(MagazinePtr magazine) {
    LQBookShelfModule::instance().unsubsribeMagazine(magazine, [magazine](bool ended) {
        if (!ended)
            LQAlert::showOK(magazine->name, LocalizedString("myNewspapers-unsubscribe_failed"));
    });
}

} // namespace lq
