#include "shell/widgets.h"

#include "shell/focus_in_sight.h"
#include "shell/label_layout.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/window_size.h"

#include <atkmm/object.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <climits>

namespace lq {
namespace {

/// Draws the label's text as large as lets each of its words stand whole at the width that the label is given, once it
/// has it and again as it changes: in the largest text on a small screen a library's words "There is no information"
/// read "The-re", as a line broken within a word. Its lines may take any height, as the view around them scrolls.
void keepWordsWholeAtItsWidth(Gtk::Label& label) {
    label.signal_size_allocate().connect(
        [&label](const Gtk::Allocation& given) {
            const int width = given.get_width();
            // Fitted while the toolkit lays the window out, the label would be measured anew within that.
            Glib::signal_idle().connect_once(sigc::track_obj(
                [&label, width] { drawWholeWithin(label.gobj(), width, INT_MAX / 2, leastWholeWordScale); }, label));
        },
        true);
}

Gtk::Label& wrappedLabel(const std::string& text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.set_xalign(0);
    wrapLines(label);
    keepWordsWholeAtItsWidth(label);
    return label;
}

/// The width that `widget`, given `given` in its window, has within the screen: a window no narrower than what its
/// content asks for may be wider than the screen, as in very large text, and what it holds then hangs off the edge.
int roomWithinTheScreen(Gtk::Widget& widget, int given) {
    auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel());
    if (!window)
        return given;
    const std::optional<GdkRectangle> area = workAreaOf(window->gobj());
    if (!area)
        return given;
    // What the window holds beside the widget, such as its borders, keeps its width.
    const int beside = std::max(0, window->get_allocated_width() - given);
    return std::min(given, area->width - frameOf(window->gobj()).width - beside);
}

} // namespace

void wrapLines(Gtk::Label& label) {
    setWrapMode(label, Pango::WRAP_WORD_CHAR);
}

void wrapWords(Gtk::Label& label) {
    setWrapMode(label, Pango::WRAP_WORD);
}

void drawAsSearchField(Gtk::Widget& field) {
    field.get_style_context()->add_class("search-field");
}

void drawAsListStatus(Gtk::Label& status) {
    status.get_style_context()->add_class("sheet-status");
    wrapLines(status);
}

void setWrapMode(Gtk::Label& label, Pango::WrapMode mode) {
    if (label.get_line_wrap() && label.get_line_wrap_mode() == mode)
        return;
    label.set_line_wrap_mode(mode);
    // Turning wrapping on lays the text out again.
    label.set_line_wrap(false);
    label.set_line_wrap();
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
    if (widget.get_accessible()->get_name().raw() != name)
        widget.get_accessible()->set_name(name);
}

void setIcon(Gtk::Button& button, const std::string& iconName, const std::string& name, Gtk::IconSize size) {
    button.set_image_from_icon_name(iconName, size);
    // The tooltip is also the button's description, and a screen reader says a new description of the button that has
    // the focus, though it is the same text again.
    if (button.get_tooltip_text().raw() != name)
        button.set_tooltip_text(name);
    setAccessibleName(button, name);
}

Gtk::Button& iconButton(const std::string& iconName, const std::string& nameKey, std::function<void()> action) {
    auto& button = *Gtk::make_managed<Gtk::Button>();
    button.set_relief(Gtk::RELIEF_NONE);
    button.set_focus_on_click(false);
    setIcon(button, iconName, LocalizedString(nameKey));
    button.signal_clicked().connect(std::move(action));
    return button;
}

Gtk::Button& textButton(const std::string& title, std::function<void()> action) {
    auto& button = *Gtk::make_managed<Gtk::Button>(title);
    button.signal_clicked().connect(std::move(action));
    return button;
}

Gtk::Label& heading(const std::string& text) {
    Gtk::Label& label = wrappedLabel(text);
    label.get_style_context()->add_class("screen-title");
    return label;
}

Gtk::Label& paragraph(const std::string& text) {
    Gtk::Label& label = wrappedLabel(text);
    makeFocusable(label);
    return label;
}

bool holdsTheFocus(const Gtk::Widget& widget) {
    const auto* const window = dynamic_cast<const Gtk::Window*>(widget.get_toplevel());
    const Gtk::Widget* const focus = window ? window->get_focus() : nullptr;
    return focus && (focus == &widget || focus->is_ancestor(const_cast<Gtk::Widget&>(widget)));
}

void showInPlaceOf(Gtk::Widget& coming, Gtk::Widget& going, const std::function<void()>& focus) {
    if (coming.get_visible() && !going.get_visible())
        return;
    // Which of them shows is the caller's choice, whatever shows the window around them later.
    for (Gtk::Widget* widget : {&coming, &going})
        widget->set_no_show_all();
    coming.show();
    if (holdsTheFocus(going))
        focus();
    going.hide();
}

void makeFocusable(Gtk::Label& label) {
    // The screen reader says nothing of a label that selects its whole text as the Tab key brings the focus to it.
    Gtk::Settings::get_default()->property_gtk_label_select_on_focus() = false;
    label.set_selectable();
}

void selectWithFocus(Gtk::ListBox& list) {
    if (list.get_selection_mode() == Gtk::SELECTION_NONE)
        list.set_selection_mode(Gtk::SELECTION_SINGLE);
    // The arrows move within a list and Tab leaves it, where the toolkit's Tab would go on to the next row. A control
    // within the row still takes the focus first.
    list.signal_focus().connect(
        [&list](Gtk::DirectionType direction) {
            auto* row = dynamic_cast<Gtk::ListBoxRow*>(list.get_focus_child());
            if ((direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) || !row || !row->has_focus())
                return false;
            if (direction == Gtk::DIR_TAB_FORWARD && row->get_child() && row->get_child()->child_focus(direction))
                return true;
            g_signal_stop_emission_by_name(list.gobj(), "focus");
            return false;
        },
        false);
    // The containers hear of a move of the focus before the row does.
    list.signal_set_focus_child().connect([&list](Gtk::Widget* child) {
        if (auto* row = dynamic_cast<Gtk::ListBoxRow*>(child))
            list.select_row(*row);
    });
    // The toolkit tells of a change of selection only on the list, and the screen reader would go on believing what
    // it last heard of the row.
    list.signal_row_selected().connect([selected = Glib::RefPtr<Atk::Object>()](Gtk::ListBoxRow* row) mutable {
        const Glib::RefPtr<Atk::Object> now = row ? row->get_accessible() : Glib::RefPtr<Atk::Object>();
        if (now == selected)
            return;
        if (selected)
            atk_object_notify_state_change(selected->gobj(), ATK_STATE_SELECTED, false);
        if ((selected = now))
            atk_object_notify_state_change(selected->gobj(), ATK_STATE_SELECTED, true);
    });
}

void announcePicked(Gtk::ListBoxRow& row) {
    LQRouter::instance().hud().announce(row.get_accessible()->get_name());
}

void stackWhenNarrow(Gtk::Box& row) {
    row.signal_parent_changed().connect([&row](Gtk::Widget*) {
        if (Gtk::Widget* container = row.get_parent()) {
            container->signal_size_allocate().connect([&row](const Gtk::Allocation& room) {
                // The width that the controls take side by side, whichever way they stand now.
                int sideBySide = 0;
                for (Gtk::Widget* control : row.get_children()) {
                    int least = 0;
                    int natural = 0;
                    if (control->get_visible())
                        control->get_preferred_width(least, natural);
                    sideBySide += least + (sideBySide > 0 ? row.get_spacing() : 0);
                }
                const auto orientation = sideBySide > roomWithinTheScreen(row, room.get_width())
                                             ? Gtk::ORIENTATION_VERTICAL
                                             : Gtk::ORIENTATION_HORIZONTAL;
                if (row.get_orientation() != orientation)
                    row.set_orientation(orientation);
            });
        }
    });
}

Gtk::ScrolledWindow& scrollingPage(Gtk::Widget& page) {
    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller.set_can_focus(false);
    scroller.add(page);
    // Lives until the view is destroyed, before the page within it is.
    g_signal_connect(scroller.gobj(), "destroy", G_CALLBACK(+[](GtkWidget* view, FocusInSight* sight) {
                         g_signal_handlers_disconnect_by_data(view, sight);
                         delete sight;
                     }),
                     new FocusInSight(page, scroller.get_vadjustment()));
    return scroller;
}

void setShown(Gtk::Widget& widget, bool shown) {
    widget.set_no_show_all(false);
    if (shown)
        widget.show_all();
    else
        widget.hide();
    widget.set_no_show_all(true);
}

} // namespace lq
