/// The main window: which screen it shows, its menu bar and its side menu. It belongs to the main thread.
#pragma once

#include "platform/main_thread.h"
#include "shell/base_view_controller.h"
#include "shell/hud.h"
#include "shell/menu.h"
#include "shell/window_size.h"

#include <gtkmm/menubar.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

namespace lq {

class LQRouter {
public:
    using Screen = std::unique_ptr<LQBaseViewController>;

    /// GTK must have been started.
    static LQRouter& instance();

    Gtk::Window& window() { return window_; }
    /// The sheet or alert in front, or else the main window.
    Gtk::Window& frontWindow();
    /// Shows the main window in front.
    void present();
    /// For a book handed over: a window that is hidden, or behind another program's, stays so until the book shows in
    /// it, so that a screen reader hears the book first and not the screen that it takes the place of, and hears its
    /// title once, as the window comes to the front. It comes at `showHeldWindow`, before any alert or sheet, or once
    /// `atMost` has passed. A window already in front stays as it is: brought to the front again, it would be told
    /// again with its title.
    void holdWindowBack(std::chrono::milliseconds atMost);
    /// Shows the window if it is held back, and does nothing otherwise: a window already shown is not pulled in front.
    void showHeldWindow();
    /// Shows the main window in front, as a start of the program asks, except while it is held back: it then comes
    /// with the book, as the hold says. Shown at once, it would be heard with the screen that the book takes the place
    /// of, and then with the book.
    void bringForward();
    Hud& hud() { return hud_; }

    /// Replaces all screens.
    void showFirstLevel(Screen screen);
    /// Shows the screen as a first-level one, but keeps the present screens for `returnToKeptScreens`.
    void showKeepingScreens(Screen screen);
    void returnToKeptScreens();
    void pushVC(Screen screen);
    void popView();
    /// The front screen gives its place to the first-level screen shown next by `showKeepingScreens`, as the details of
    /// a book to the book, and is not kept under it; any other change first keeps it. Popped before, it would be told
    /// with its title between the two.
    void leaveForNextScreen(const LQBaseViewController& front);
    /// For the end of the program: every screen leaves and is destroyed at once.
    void closeAll();

    /// The menus that every screen has.
    void setDefaultMenus(MenuEntries menus);
    /// The current screen's menus, which follow the default ones.
    void setMenus(const MenuEntries& menus);
    void setDefaultMenu() { setMenus({}); }
    Gtk::MenuBar& menuBar() { return menuBar_; }

    /// Opens the side menu from the front screen's bar.
    void showMenu() { screens_.back()->showMenu(); }
    /// Runs `leave`, which takes the reader away from the front screen, once that screen has let go of the focus.
    void leaveFront(const std::function<void()>& leave);
    void showSideMenu(Gtk::Widget& anchor);
    /// Asked each time the side menu opens.
    std::function<MenuEntries()> sideMenuEntries;

private:
    LQRouter();

    /// The front screen leaves, the first `kept` screens stay, and `screen`, if any, goes on top of them.
    void change(std::size_t kept, Screen screen);
    void updateTitle();
    /// Builds the menus anew once the text or the screen has another size: a hidden menu is restyled only as it shows
    /// again, after it has been measured, fitted to the screen and placed in the size that it last showed in, and a
    /// title restyled anew as a menu shows is measured in its new style only after the menu has taken its size.
    void followTextSize();

    Gtk::Window window_;
    Timer windowHeldBack_;
    Gtk::MenuBar menuBar_;
    Glib::RefPtr<Gtk::AccelGroup> keys_ = Gtk::AccelGroup::create();
    MenuEntries defaultMenus_;
    MenuEntries menus_;
    /// The height of a line of the window's text, as the menus were built.
    int menusLine_ = 0;
    /// The size of the screen, as the menus were built.
    WindowSize menusScreen_;
    Hud hud_;
    Gtk::Stack stack_;
    std::vector<Screen> screens_;
    /// The screens that left at the last change, hidden in the stack until the next one.
    std::vector<Screen> left_;
    /// How many screens lie under the present first-level one.
    std::size_t keptCount_ = 0;
    /// The front screen that the next first-level screen takes the place of, if any.
    const LQBaseViewController* leavingForNext_ = nullptr;
};

} // namespace lq
