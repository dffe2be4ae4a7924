/// The application: start-up, files that are opened with it, going to the background, and quitting. `main` owns it.
#pragma once

#include "platform/main_thread.h"
#include "shell/hand_over.h"
#include "shell/menu.h"

#include <gtkmm/application.h>

namespace lq {

class LQAppDelegate : public Gtk::Application {
public:
    LQAppDelegate();

private:
    void on_startup() override;
    void on_activate() override;
    void on_open(const type_vec_files& files, const Glib::ustring& hint) override;

    MenuEntries defaultMenus();

    void followFocus();
    /// Ctrl+Q, the menu's Quit and the window's close: asks first if something would be lost.
    void askToQuit();
    /// The end of the session, or a quit that the reader confirmed.
    void terminate();

    bool active_ = false;
    bool terminating_ = false;
    Timer focusCheck_;
    std::unique_ptr<HandOverReceiver> handOvers_;
};

} // namespace lq
