#include "shell/sheet.h"

#include "platform/main_thread.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {
namespace {

/// Sheets open over one another; the screen below hears only of the outermost.
int openSheets = 0;

} // namespace

Sheet::Sheet(const std::string& title) : Gtk::Dialog(title, LQRouter::instance().frontWindow(), true) {
    get_content_area()->set_spacing(groupSpacing);
    get_content_area()->set_border_width(groupSpacing);
}

void Sheet::present(std::unique_ptr<Sheet> sheet) {
    if (++openSheets == 1)
        notifications().enteredModal();
    sheet->show_all();
    sheet.release()->Gtk::Dialog::present();
}

void Sheet::dismiss() {
    if (std::exchange(dismissed_, true))
        return;
    willDismiss();
    hide();
    if (--openSheets == 0)
        notifications().returnedFromModal();
    postToMainThread([this] { delete this; });
}

void Sheet::useListSize() {
    const Gtk::Window& parent = LQRouter::instance().window();
    set_default_size(parent.get_width() * 2 / 3, parent.get_height() * 4 / 5);
}

bool Sheet::on_button_press_event(GdkEventButton* event) {
    // While the sheet is modal, GTK hands it the clicks on the window behind.
    if (gdk_window_get_toplevel(event->window) == get_window()->gobj())
        return Gtk::Dialog::on_button_press_event(event);
    dismiss();
    return true;
}

} // namespace lq
