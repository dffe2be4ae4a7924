#include "shell/sheet.h"

#include "platform/main_thread.h"
#include "shell/below_the_page.h"
#include "shell/hud.h"
#include "shell/keys_below.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/widgets.h"
#include "shell/window_size.h"

#include <glibmm/main.h>

#include <memory>
#include <utility>

namespace lq {
namespace {

/// Sheets open over one another; the screen below hears only of the outermost. Innermost last.
std::vector<Sheet*>& openSheets() {
    static std::vector<Sheet*> sheets;
    return sheets;
}

} // namespace

Sheet::Sheet(const std::string& title) : Gtk::Dialog(title, LQRouter::instance().frontWindow(), true) {
    get_content_area()->set_spacing(groupSpacing);
    get_content_area()->set_border_width(groupSpacing);
}

void Sheet::present(std::unique_ptr<Sheet> sheet) {
    LQRouter::instance().showHeldWindow();
    // The window manager centres a sheet on the window that it stands over: one over another sheet, as a list opened
    // from the text settings at the main window's foot, stands on the main window instead, within it and the screen.
    // So again as it takes a new size, as a settings sheet does once it has fitted its rows, which would leave it
    // hanging past the main window's foot; a sheet that the reader has moved, and that keeps its size, stays there.
    if (!openSheets().empty()) {
        Sheet& over = *sheet;
        auto placedAt = std::make_shared<std::pair<int, int>>(-1, -1);
        const auto place = [&over, placedAt] {
            placeOverTheMainWindow(over);
            if (const Glib::RefPtr<Gdk::Window> shown = over.get_window())
                *placedAt = {shown->get_width(), shown->get_height()};
            return false;
        };
        sheet->signal_map_event().connect(sigc::hide(place), true);
        sheet->signal_configure_event().connect(
            [&over, placedAt, place](GdkEventConfigure* event) {
                if (over.get_mapped() && *placedAt != std::pair(event->width, event->height))
                    Glib::signal_idle().connect(sigc::track_obj(place, over));
                return false;
            },
            false);
    }
    openSheets().push_back(sheet.get());
    if (openSheets().size() == 1)
        notifications().enteredModal();
    // The toolkit lays a window out as it shows, at its default size: at a width narrower than its content's natural
    // one, as a list's sheet has, its words take more lines, and the sheet needs a greater height than it asked for.
    sheet->get_child()->show_all();
    if (int width = 0, height = 0; sheet->get_default_size(width, height), width > 0) {
        int least = 0;
        int natural = 0;
        sheet->get_preferred_height_for_width(width, least, natural);
        if (least > height)
            sheet->set_default_size(width, least);
    }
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
    postToMainThread([this] {
        // The window lets its focus go as it is destroyed, after the widgets that a sheet holds as its own, such as a
        // picker's list, have gone with the sheet's members: it would tell of the end of a focus on a row destroyed.
        unset_focus();
        delete this;
    });
}

void Sheet::useListSize() {
    get_action_area()->get_style_context()->add_class("sheet-bar");
    Gtk::Window& parent = LQRouter::instance().window();
    int height = parent.get_height() * 4 / 5;
    // In very large text a list shows a few of its rows only in the screen's whole height.
    constexpr int leastLines = 8;
    if (const int wanted = leastLines * lineHeightOf(*this); wanted > height) {
        if (const std::optional<GdkRectangle> area = workAreaOf(parent.gobj()))
            height = std::max(height, std::min(wanted, area->height - frameOf(GTK_WINDOW(gobj())).height));
    }
    // A list as narrow as very large text makes it takes the window's width too, where its rows would take more lines.
    int width = parent.get_width() * 2 / 3;
    if (width < narrowInLines * lineHeightOf(*this))
        width = parent.get_width();
    set_default_size(width, height);
}

bool Sheet::on_key_press_event(GdkEventKey* event) {
    if (activateOverTheSheet(*event))
        return true;
    if (keysBelow::holdsControlBelow(*event))
        return keysBelow::takenOver(GTK_WINDOW(gobj()), *event) || activateBelow(*event);
    return Gtk::Dialog::on_key_press_event(event) || activateBelow(*event);
}

bool Sheet::activateOverTheSheet(GdkEventKey& event) {
    return keysBelow::goesOver(event) && keysBelow::activate(event);
}

bool Sheet::activateBelow(GdkEventKey& event) {
    if (!keysBelow::isBelow(event))
        return false;
    // F6 goes back to the text, and so closes every sheet.
    const bool backToText = event.keyval == GDK_KEY_F6 && (event.state & gtk_accelerator_get_default_mod_mask()) == 0;
    const bool closesAll = std::ranges::all_of(openSheets(), &Sheet::closesForKeysBelow);
    if (!backToText && !closesAll) {
        LQRouter::instance().hud().announce(
            Glib::ustring::compose(LocalizedString("sheet-close_first"), get_title()).raw());
        return true;
    }
    for (Sheet* sheet : std::vector(openSheets().rbegin(), openSheets().rend()))
        sheet->dismiss();
    return keysBelow::activate(event);
}

bool Sheet::on_button_press_event(GdkEventButton* event) {
    // While the sheet is modal, GTK hands it the clicks on the window behind.
    if (gdk_window_get_toplevel(event->window) == get_window()->gobj())
        return Gtk::Dialog::on_button_press_event(event);
    dismiss();
    return true;
}

} // namespace lq
