#include "shell/base_view_controller.h"

#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {

LQBaseViewController::LQBaseViewController()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), bar_(Gtk::ORIENTATION_HORIZONTAL, controlSpacing),
      leadingButton_(iconButton("open-menu-symbolic", "general-menu_button", [this] { leadingButtonPressed(); })) {
    title_.set_ellipsize(Pango::ELLIPSIZE_END);
    title_.set_single_line_mode();
    title_.get_style_context()->add_class("screen-title");
    bar_.get_style_context()->add_class("navigation-bar");
    bar_.set_center_widget(title_);
    addLeftItem(leadingButton_);
    pack_start(bar_, Gtk::PACK_SHRINK);
}

void LQBaseViewController::setNavigationTittle(const std::string& title) {
    title_.set_text(title);
    titleChanged();
}

void LQBaseViewController::showBackButton() {
    leadsBack_ = true;
    setIcon(leadingButton_, "go-previous-symbolic", LocalizedString("general-back"));
}

void LQBaseViewController::leadingButtonPressed() {
    if (leadsBack_)
        LQRouter::instance().popView();
    else
        showMenu();
}

void LQBaseViewController::showMenu() {
    LQRouter::instance().showSideMenu(leadingButton_);
}

bool LQBaseViewController::on_key_press_event(GdkEventKey* event) {
    const bool isBack =
        event->keyval == GDK_KEY_Escape || (event->keyval == GDK_KEY_Left && (event->state & GDK_MOD1_MASK));
    if (!isBack)
        return Gtk::Box::on_key_press_event(event);
    if (goBackWithin())
        return true;
    if (leadsBack_)
        LQRouter::instance().popView();
    else if (!Gtk::Box::on_key_press_event(event))
        LQRouter::instance().hud().announce(nothingBefore());
    return true;
}

std::string LQBaseViewController::nothingBefore() const {
    const std::string title = navigationTittle();
    return title.empty() ? LocalizedString("general-first_screen_untitled")
                         : Glib::ustring::compose(LocalizedString("general-first_screen"), title).raw();
}

} // namespace lq
