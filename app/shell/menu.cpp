#include "shell/menu.h"

#include "platform/main_thread.h"
#include "shell/router.h"
#include "shell/widgets.h"
#include "shell/window_size.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubar.h>
#include <gtkmm/separatormenuitem.h>

#include <memory>

namespace lq {

Gtk::Label* titleOf(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
        return label;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children())
            if (Gtk::Label* label = titleOf(*child))
                return label;
    }
    return nullptr;
}

namespace {

Gtk::MenuItem& pictureItem(const MenuEntry& entry) {
    auto& item = *Gtk::make_managed<Gtk::MenuItem>();
    auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    box.pack_start(*Gtk::make_managed<Gtk::Image>(entry.picture), Gtk::PACK_SHRINK);
    auto& title = *Gtk::make_managed<Gtk::Label>(entry.title);
    title.set_xalign(0);
    box.pack_start(title);
    item.add(box);
    box.show_all();
    std::string spoken = entry.title;
    for (std::size_t end; (end = spoken.find('\n')) != spoken.npos;)
        spoken.replace(end, 1, ", ");
    setAccessibleName(item, spoken);
    return item;
}

Gtk::MenuItem& makeItem(const MenuEntry& entry, bool mnemonic) {
    if (entry.title.empty())
        return *Gtk::make_managed<Gtk::SeparatorMenuItem>();
    if (entry.picture)
        return pictureItem(entry);
    if (!entry.chosen)
        return *Gtk::make_managed<Gtk::MenuItem>(entry.title, mnemonic);
    auto& item = *Gtk::make_managed<Gtk::CheckMenuItem>(entry.title);
    item.set_draw_as_radio();
    item.set_active(*entry.chosen);
    return item;
}

void connectAction(Gtk::MenuShell& menu, Gtk::MenuItem& item, const MenuEntry& entry) {
    item.signal_activate().connect([action = entry.action, isEnabled = entry.isEnabled, refused = entry.refused] {
        if (!isEnabled || isEnabled())
            postToMainThread(action);
        else if (refused)
            postToMainThread(refused);
    });
    if (!entry.isEnabled)
        return;
    // An insensitive item ignores its key, and the answer may change while the menu is closed.
    menu.signal_map().connect(
        sigc::track_obj([&item, isEnabled = entry.isEnabled] { item.set_sensitive(isEnabled()); }, item));
    menu.signal_unmap().connect(sigc::track_obj([&item] { item.set_sensitive(); }, item));
}

/// A key without an entry lasts as long as the menu that it was given with.
void connectKeyAlone(Gtk::MenuShell& menu, const MenuEntry& entry, const Glib::RefPtr<Gtk::AccelGroup>& keys) {
    struct Connection {
        Glib::RefPtr<Gtk::AccelGroup> keys;
        std::vector<GClosure*> closures;
    };
    auto* connection = new Connection{keys, {}};
    const auto run = +[](GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer action) {
        postToMainThread(*static_cast<std::function<void()>*>(action));
        return TRUE;
    };
    for (const std::string& text : entry.keys) {
        const Gtk::AccelKey key(text);
        GClosure* closure =
            g_cclosure_new(G_CALLBACK(run), new std::function<void()>(entry.action),
                           [](gpointer action, GClosure*) { delete static_cast<std::function<void()>*>(action); });
        connection->closures.push_back(g_closure_ref(closure));
        gtk_accel_group_connect(keys->gobj(), key.get_key(), static_cast<GdkModifierType>(key.get_mod()),
                                GtkAccelFlags{}, closure);
    }
    g_object_weak_ref(
        G_OBJECT(menu.gobj()),
        [](gpointer data, GObject*) {
            const std::unique_ptr<Connection> connection(static_cast<Connection*>(data));
            for (GClosure* closure : connection->closures) {
                gtk_accel_group_disconnect(connection->keys->gobj(), closure);
                g_closure_unref(closure);
            }
        },
        connection);
}

/// In very large text an entry's title would be cut off at the screen's edge: the menu takes the screen's width, and a
/// title too long for it takes more lines, broken between words. Once the menu shows, as a hidden one has no size.
void fitToTheScreen(Gtk::Menu& menu) {
    const std::optional<GdkRectangle> area = workAreaOf(LQRouter::instance().window().gobj());
    int least = 0;
    int menuWidth = 0;
    menu.get_preferred_width(least, menuWidth);
    if (!area || menuWidth <= area->width)
        return;
    std::vector<std::pair<Gtk::MenuItem*, int>> items;
    int widest = 0;
    for (Gtk::Widget* child : menu.get_children()) {
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(child); item && item->get_visible()) {
            int natural = 0;
            item->get_preferred_width(least, natural);
            items.emplace_back(item, natural);
            widest = std::max(widest, natural);
        }
    }
    // What the menu takes around its entries, and each entry around its title.
    const int room = area->width - (menuWidth - widest);
    for (const auto& [item, width] : items) {
        Gtk::Label* title = titleOf(*item);
        if (!title || width <= room)
            continue;
        int natural = 0;
        title->get_preferred_width(least, natural);
        wrapLines(*title);
        title->set_size_request(std::max(1, room - (width - natural)), -1);
    }
}

} // namespace

void fillMenu(Gtk::MenuShell& menu, const MenuEntries& entries, const Glib::RefPtr<Gtk::AccelGroup>& keys) {
    for (const MenuEntry& entry : entries) {
        if (entry.title.empty() && entry.action) {
            if (keys)
                connectKeyAlone(menu, entry, keys);
            continue;
        }
        Gtk::MenuItem& item = makeItem(entry, dynamic_cast<Gtk::MenuBar*>(&menu) != nullptr);
        if (entry.action)
            connectAction(menu, item, entry);
        for (const std::string& text : entry.keys) {
            const Gtk::AccelKey key(text);
            item.add_accelerator("activate", keys, key.get_key(), key.get_mod(),
                                 &text == &entry.keys.front() ? Gtk::ACCEL_VISIBLE : Gtk::AccelFlags{});
        }
        if (!entry.children.empty()) {
            auto& submenu = *Gtk::make_managed<Gtk::Menu>();
            fillMenu(submenu, entry.children, keys);
            submenu.signal_show().connect([&submenu] { fitToTheScreen(submenu); });
            item.set_submenu(submenu);
        }
        menu.append(item);
        item.show();
    }
}

void showActionSheet(Gtk::Widget& anchor, const std::string& title, const MenuEntries& entries,
                     std::function<void()> closed) {
    auto* menu = new Gtk::Menu;
    fillMenu(*menu, entries);
    menu->signal_show().connect([menu] { fitToTheScreen(*menu); });
    setAccessibleName(*menu, title);
    menu->signal_deactivate().connect([menu, closed = std::move(closed)] {
        if (closed)
            closed();
        postToMainThread([menu] { delete menu; });
    });

    // An action that a key or a screen reader started has no event of its own, and GTK wants one to find the seat.
    const std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> trigger(gdk_event_new(GDK_KEY_PRESS), gdk_event_free);
    gdk_event_set_device(trigger.get(), anchor.get_display()->get_default_seat()->get_pointer()->gobj());
    menu->popup_at_widget(&anchor, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, trigger.get());

    // A screen reader misses an entry that is selected before the menu has appeared, and says the menu and its entry
    // again for an entry selected anew: the entry is selected once, as the menu has appeared.
    const auto chosen = std::ranges::find(entries, std::optional(true), &MenuEntry::chosen);
    const std::optional<std::size_t> chosenRow =
        chosen == entries.end() ? std::nullopt : std::optional<std::size_t>(chosen - entries.begin());
    const auto selectEntry = [menu, chosenRow] {
        if (!menu->get_visible() || menu->get_selected_item())
            return;
        if (chosenRow)
            menu->select_item(static_cast<Gtk::MenuItem&>(*menu->get_children().at(*chosenRow)));
        else
            menu->select_first();
    };
    constexpr unsigned millisecondsToAppear = 200;
    Glib::signal_timeout().connect_once(sigc::track_obj(selectEntry, *menu), millisecondsToAppear);
    // A key pressed sooner moves on from the entry, as it would have once the menu had appeared.
    menu->signal_key_press_event().connect(
        [selectEntry](GdkEventKey*) {
            selectEntry();
            return false;
        },
        false);
}

} // namespace lq
