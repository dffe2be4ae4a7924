#include "library/library_screen.h"

#include "library/sign_in.h"
#include "shell/routes.h"
#include "shell/widgets.h"

namespace lq {

LibraryScreen::LibraryScreen(LibraryPtr content)
    : content_(std::move(content)), searchBar_(content_->id), heading_(heading("")) {
    setNavigationTittle(content_->name);
    if (!isLQShare() && content_->loginStatus != bs::dll::LoginStatus::NotNeeded)
        addRightItem(
            iconButton("system-log-out-symbolic", "general-login-logout", [this] { logoutPressed(content_); }));
    heading_.get_style_context()->add_class("control-bar");
    pack_start(searchBar_, Gtk::PACK_SHRINK);
    pack_start(heading_, Gtk::PACK_SHRINK);
    showHeading("");
}

void LibraryScreen::viewWillAppear() {
    observe(notifications().Network_Not_Reachable, [] {
        showMyBooks();
        showConnectionIssue();
    });
}

void LibraryScreen::showHeading(const std::string& text) {
    heading_.set_text(text);
    setShown(heading_, !text.empty());
}

} // namespace lq
