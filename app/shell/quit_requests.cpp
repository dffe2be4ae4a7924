#include "shell/quit_requests.h"

#include "platform/main_thread.h"

#include <gtkmm/accelgroup.h>

#include <algorithm>

namespace lq::quitRequests {
namespace {

struct Listener {
    GtkWidget* main;
    std::vector<Gtk::AccelKey> keys;
    std::function<void()> quit;

    bool isQuitKey(const GdkEventKey& key) const {
        const guint pressed = gdk_keyval_to_lower(key.keyval);
        const auto modifiers = key.state & gtk_accelerator_get_default_mod_mask();
        return std::ranges::any_of(keys, [&](const Gtk::AccelKey& quitKey) {
            return quitKey.get_key() == pressed && static_cast<guint>(quitKey.get_mod()) == modifiers;
        });
    }
};

/// The window that holds the input of all others, such as an alert; null when none does.
GtkWidget* modalInFront() {
    GtkWidget* grab = gtk_grab_get_current();
    GtkWidget* window = grab ? gtk_widget_get_toplevel(grab) : nullptr;
    return window && GTK_IS_WINDOW(window) && gtk_window_get_modal(GTK_WINDOW(window)) ? window : nullptr;
}

/// Whether the program asked for this quit in another way than the main window's own menu and close hear.
bool asksToQuit(const Listener& listener, GdkEvent* event) {
    GtkWidget* target = gtk_get_event_widget(event);
    GtkWidget* window = target ? gtk_widget_get_toplevel(target) : nullptr;
    if (!window || !GTK_IS_WINDOW(window))
        return false;
    if (event->type == GDK_KEY_PRESS)
        // A menu's own window takes the keys while it is open, and answers them itself.
        return gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_TOPLEVEL &&
               (window != listener.main || modalInFront()) && listener.isQuitKey(event->key);
    if (event->type == GDK_DELETE && window == listener.main) {
        GtkWidget* grab = gtk_grab_get_current();
        return grab && gtk_widget_get_toplevel(grab) != window;
    }
    return false;
}

} // namespace

void listen(Gtk::Window& main, const std::vector<std::string>& keys, std::function<void()> quit) {
    static auto& listener = *new Listener;
    listener.main = GTK_WIDGET(main.gobj());
    listener.keys.clear();
    for (const std::string& key : keys)
        listener.keys.emplace_back(key);
    listener.quit = std::move(quit);
    // As GDK's documentation allows: the handler passes on to GTK what it does not take.
    const GdkEventFunc handle = [](GdkEvent* event, gpointer data) {
        const Listener& listening = *static_cast<const Listener*>(data);
        if (asksToQuit(listening, event))
            return postToMainThread(listening.quit);
        gtk_main_do_event(event);
    };
    gdk_event_handler_set(handle, &listener, nullptr);
}

} // namespace lq::quitRequests
