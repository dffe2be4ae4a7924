#include "app/support/gtk_main.h"
#include "app/support/running_app.h"
#include "platform/focus_told.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

namespace lq {
namespace {

bool toldFocused(Gtk::Widget& widget) {
    AtkStateSet* const states = atk_object_ref_state_set(widget.get_accessible()->gobj());
    const bool focused = atk_state_set_contains_state(states, ATK_STATE_FOCUSED);
    g_object_unref(states);
    return focused;
}

// A field that a new screen gave the focus as the side menu closed held the keyboard's focus, in an active window,
// while a screen reader found nothing focused in the whole program, for as long as the focus stayed: the toolkit had
// passed over the field's focus, which came while a menu entry's was still to be recorded. The control with the focus
// is told as focused, after a menu as anywhere, and so is each one that the focus moves on to.
TEST(FocusTold, IsWhereTheKeyboardsFocusIsAlsoWhenItComesAsAMenuEntryIsLeft) {
    const test::GtkMain gtk;
    keepFocusTold();
    Gtk::Window window;
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    Gtk::MenuBar menus;
    Gtk::MenuItem entry("Books");
    menus.append(entry);
    Gtk::Entry field;
    Gtk::Button button("Sign In");
    column.add(menus);
    column.add(field);
    column.add(button);
    window.add(column);
    window.show_all();
    window.present();
    ASSERT_TRUE(test::eventually([&] { return window.is_active(); }, std::chrono::seconds(10)));
    button.grab_focus();
    ASSERT_TRUE(test::eventually([&] { return toldFocused(button); }));

    // The menu's entry is left, and the field takes the focus, before the program is idle.
    menus.select_item(entry);
    menus.deselect();
    field.grab_focus();
    ASSERT_TRUE(field.has_focus());
    EXPECT_TRUE(test::eventually([&] { return toldFocused(field); }, std::chrono::seconds(3)));
    EXPECT_FALSE(toldFocused(button));

    // A control told as focused receives its focus once.
    int received = 0;
    button.signal_focus_in_event().connect([&](GdkEventFocus*) { return ++received, false; });
    button.grab_focus();
    EXPECT_TRUE(test::eventually([&] { return toldFocused(button) && !toldFocused(field); }));
    test::eventually([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(received, 1);
}

} // namespace
} // namespace lq
