#include "shell/sheet.h"

#include "platform/main_thread.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {
namespace {

/// Sheets open over one another; the screen below hears only of the outermost. Innermost last.
std::vector<Sheet*>& openSheets() {
    static std::vector<Sheet*> sheets;
    return sheets;
}

/// The keys of the window below that reach it through a sheet: F6 goes back to the text, and so closes every sheet;
/// Ctrl+I says where the reader is, over the sheet, and Ctrl+Space plays and pauses, so that a change can be heard.
enum class KeyBelow { None, BackToText, OverTheSheet };

KeyBelow keyBelow(const GdkEventKey& event) {
    const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
    if (event.keyval == GDK_KEY_F6 && modifiers == 0)
        return KeyBelow::BackToText;
    const bool control = modifiers == GDK_CONTROL_MASK;
    if (control && (event.keyval == GDK_KEY_i || event.keyval == GDK_KEY_I || event.keyval == GDK_KEY_space))
        return KeyBelow::OverTheSheet;
    return KeyBelow::None;
}

} // namespace

Sheet::Sheet(const std::string& title) : Gtk::Dialog(title, LQRouter::instance().frontWindow(), true) {
    get_content_area()->set_spacing(groupSpacing);
    get_content_area()->set_border_width(groupSpacing);
}

void Sheet::present(std::unique_ptr<Sheet> sheet) {
    openSheets().push_back(sheet.get());
    if (openSheets().size() == 1)
        notifications().enteredModal();
    sheet->show_all();
    sheet.release()->Gtk::Dialog::present();
}

void Sheet::dismiss() {
    if (std::exchange(dismissed_, true))
        return;
    willDismiss();
    hide();
    std::erase(openSheets(), this);
    if (openSheets().empty())
        notifications().returnedFromModal();
    postToMainThread([this] { delete this; });
}

void Sheet::useListSize() {
    const Gtk::Window& parent = LQRouter::instance().window();
    set_default_size(parent.get_width() * 2 / 3, parent.get_height() * 4 / 5);
}

bool Sheet::on_key_press_event(GdkEventKey* event) {
    if (Gtk::Dialog::on_key_press_event(event))
        return true;
    const KeyBelow key = keyBelow(*event);
    if (key == KeyBelow::None)
        return false;
    if (key == KeyBelow::BackToText) {
        for (Sheet* sheet : std::vector(openSheets().rbegin(), openSheets().rend()))
            sheet->dismiss();
    }
    const auto modifiers = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    return gtk_accel_groups_activate(G_OBJECT(LQRouter::instance().window().gobj()), event->keyval, modifiers);
}

bool Sheet::on_button_press_event(GdkEventButton* event) {
    // While the sheet is modal, GTK hands it the clicks on the window behind.
    if (gdk_window_get_toplevel(event->window) == get_window()->gobj())
        return Gtk::Dialog::on_button_press_event(event);
    dismiss();
    return true;
}

} // namespace lq
