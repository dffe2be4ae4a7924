/// Menus, described as plain values and built from them. They belong to the main thread.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/accelgroup.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lq {

/// An entry without a title is a separator, or, with an action, a key that the menu does not show.
struct MenuEntry {
    std::string title;
    std::function<void()> action;
    /// Such as "<Control>f". The menu shows the first; the others work as well.
    std::vector<std::string> keys;
    /// Asked whenever the menu opens or a key is pressed.
    std::function<bool()> isEnabled;
    /// Runs in place of the action when the entry's key is pressed while it is disabled, to say why.
    std::function<void()> refused;
    /// Makes the entry one of a choice.
    std::optional<bool> chosen;
    std::vector<MenuEntry> children;
    /// Shown before the title, whose lines are then read as one.
    Glib::RefPtr<Gdk::Pixbuf> picture;
};

using MenuEntries = std::vector<MenuEntry>;

/// Only the titles of a menu bar mark a mnemonic with "_". Actions run once the menu has closed and a window of the
/// program has the keyboard again, so they may replace it, and a screen reader hears what they say. A menu so filled,
/// and each that opens from it, is fitted as every menu is, and built anew from its entries while it shows. The menu
/// keeps a copy of the entries.
void fillMenu(Gtk::MenuShell& menu, const MenuEntries& entries, const Glib::RefPtr<Gtk::AccelGroup>& keys = {});

/// From now on, each menu that shows, the program's and those that the toolkit or the web view make, such as a text
/// field's, is fitted to the screen and the text's size as it shows, and fitted anew while it shows as either changes.
void fitEveryMenu();

/// Calls `refit` a few times after each change of the screen's size or of the text's, as the work area and the widgets'
/// style catch up with it: a popup that is no menu follows the screen and the text so. A slot that tracks an object is
/// let go with it.
sigc::connection followScreenAndText(const sigc::slot<void()>& refit);

/// Offers the entries in a menu that hangs from `anchor`. `closed` comes before the chosen entry's action.
void showActionSheet(Gtk::Widget& anchor, const std::string& title, const MenuEntries& entries,
                     std::function<void()> closed = {});

/// The label within a menu's entry that shows its title; none where the entry has no title.
Gtk::Label* titleOf(Gtk::Widget& entry);

} // namespace lq
