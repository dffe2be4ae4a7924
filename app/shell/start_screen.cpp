#include "shell/start_screen.h"

#include "shell/localization.h"
#include "shell/widgets.h"

#include <atkmm/object.h>

namespace lq {

StartScreen::StartScreen(std::function<void()> chooseBook) : openButton_(LocalizedString("general-open_book")) {
    auto& title = *Gtk::make_managed<Gtk::Label>(LocalizedString("start-title"));
    title.get_style_context()->add_class("placeholder-title");
    auto& hint = *Gtk::make_managed<Gtk::Label>(LocalizedString("start-hint"));
    hint.set_line_wrap();
    hint.set_justify(Gtk::JUSTIFY_CENTER);
    openButton_.set_halign(Gtk::ALIGN_CENTER);
    openButton_.get_style_context()->add_class("suggested-action");
    openButton_.get_accessible()->set_description(hint.get_text());
    openButton_.signal_clicked().connect(std::move(chooseBook));

    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, groupSpacing);
    column.set_valign(Gtk::ALIGN_CENTER);
    column.add(title);
    column.add(hint);
    column.add(openButton_);
    pack_start(column);
}

} // namespace lq
