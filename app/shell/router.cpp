#include "shell/router.h"

#include "platform/focus_told.h"
#include "platform/folders.h"
#include "platform/main_thread.h"
#include "platform/table_cell_headers.h"
#include "platform/tile_extents.h"
#include "platform/viewport_extents.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/notifications.h"
#include "shell/window_size.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/settings.h>

#include <sstream>

namespace lq {
namespace {

constexpr char applicationName[] = "Lumenquill";

/// Has a window show the focus from the moment that a control has it, and not only once a key has been pressed: a
/// narrated book opens with the focus on its play button. For the emission of "map" by each widget.
gboolean showFocusIn(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
    auto* shown = static_cast<GObject*>(g_value_get_object(parameters));
    if (!GTK_IS_WINDOW(shown) || g_object_get_data(shown, "lq-shows-focus"))
        return true;
    g_object_set_data(shown, "lq-shows-focus", shown);
    const auto keepShown = +[](GtkWindow* window, GParamSpec*) {
        if (!gtk_window_get_focus_visible(window))
            gtk_window_set_focus_visible(window, true);
    };
    keepShown(GTK_WINDOW(shown), nullptr);
    g_signal_connect(shown, "notify::focus-visible", G_CALLBACK(keepShown), nullptr);
    return true;
}

void loadTheme() {
    Gtk::IconTheme::get_default()->append_search_path((resourcesFolder() / "icons").string());
    const auto styles = Gtk::CssProvider::create();
    styles->load_from_data(readFile(resourcesFolder() / "style.css").value_or(" "));
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), styles,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, showFocusIn, nullptr, nullptr);
}

/// The share of the screen's height that a line of a bar's text may take at most.
constexpr int barLinesInTheScreen = 14;

/// Bounds the text of the window's bars, its menu bar, each screen's title bar, a screen's search field and its bar of
/// controls, as the reading screen's, and the row of buttons, the tabs and the line that tells of the list of a sheet
/// that lists, so that in the largest text they leave most of the window to what a screen or a sheet lists: at ten
/// times the size the three would take three quarters of the screen, the reading position's percentage made the window
/// wider than a smaller screen, Book Navigation's Close button and tabs left its list a strip, and the search's count
/// of places found, on four lines, left its list 46 px on a screen of 300. The menus that open from the menu bar are
/// styled within it, and would take its size: they keep the reader's size, as all else does, and are fitted to the
/// screen as they show.
void boundBarText(Gtk::Window& window) {
    static const Glib::RefPtr<Gtk::CssProvider> bound = [] {
        auto provider = Gtk::CssProvider::create();
        Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        return provider;
    }();
    const std::optional<GdkRectangle> area = workAreaOf(window.gobj());
    int width = 0;
    int line = 0;
    window.create_pango_layout("Xg")->get_pixel_size(width, line);
    const int most = (area ? area->height : 0) / barLinesInTheScreen;
    std::string rule = " ";
    if (most > 0 && line > most) {
        std::ostringstream size;
        size.imbue(std::locale::classic());
        size << "menubar, .navigation-bar, .search-field, .control-bar, .sheet-bar, .sheet-status, .sheet-tabs > "
                "header { font-size: "
             << 1.0 * most / line << "em; } menubar menu { font-size: initial; }";
        rule = size.str();
    }
    bound->load_from_data(rule);
}

/// The size of the work area of the window's monitor, or none.
WindowSize screenOf(Gtk::Window& window) {
    const std::optional<GdkRectangle> area = workAreaOf(window.gobj());
    return area ? WindowSize{area->width, area->height} : WindowSize{};
}

} // namespace

LQRouter& LQRouter::instance() {
    static auto* const router = new LQRouter; // Widgets must not outlive GTK, so this one is never destroyed.
    return *router;
}

LQRouter::LQRouter() {
    loadTheme();
    fitEveryMenu();
    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column.pack_start(menuBar_, Gtk::PACK_SHRINK);
    column.pack_start(hud_);
    hud_.add(stack_);
    stack_.set_homogeneous(false);
    column.show_all();
    window_.add(column);
    window_.add_accel_group(keys_);
    window_.signal_key_press_event().connect([this](GdkEventKey* event) { return hud_.keyPressed(*event); }, false);
    fitFirstSize(window_, {1000, 760});
    boundBarText(window_);
    // The window's text is measured in its new size only once its style has followed a change of the desktop's font
    // or of its resolution.
    window_.signal_style_updated().connect([this] {
        boundBarText(window_);
        followTextSize();
    });
    window_.get_screen()->signal_monitors_changed().connect([this] {
        boundBarText(window_);
        followTextSize();
    });
    // As the window moves to another monitor.
    window_.signal_configure_event().connect(
        [this](GdkEventConfigure*) {
            followTextSize();
            return false;
        },
        false);
    keepWindowsWithinTheScreen();
    keepFocusTold();
    answerHeaderCellsOfListCells();
    tellTilesWhereTheyAreDrawn();
    tellControlsInViewsWhereTheyAreDrawn();
    window_.set_icon_name("lumenquill");
    updateTitle();
}

Gtk::Window& LQRouter::frontWindow() {
    GtkWidget* modal = gtk_grab_get_current();
    return modal && GTK_IS_DIALOG(modal) ? *Glib::wrap(GTK_WINDOW(modal)) : window_;
}

void LQRouter::present() {
    windowHeldBack_.stop();
    window_.present();
}

void LQRouter::holdWindowBack(std::chrono::milliseconds atMost) {
    // The window or one of its sheets or alerts.
    const bool inFront = std::ranges::any_of(Gtk::Window::list_toplevels(), &Gtk::Window::is_active);
    if (!window_.get_visible() || !inFront)
        windowHeldBack_.start(atMost, [this] { present(); });
}

void LQRouter::showHeldWindow() {
    if (windowHeldBack_.isRunning())
        present();
}

void LQRouter::bringForward() {
    if (!windowHeldBack_.isRunning())
        present();
}

void LQRouter::showFirstLevel(Screen screen) {
    keptCount_ = 0;
    change(0, std::move(screen));
}

void LQRouter::showKeepingScreens(Screen screen) {
    if (keptCount_ == 0) {
        // A screen that stands alone stays, so that there is one to come back to.
        const bool frontLeaves = screens_.size() > 1 && screens_.back().get() == leavingForNext_;
        keptCount_ = screens_.size() - (frontLeaves ? 1 : 0);
    }
    change(keptCount_, std::move(screen));
}

void LQRouter::returnToKeptScreens() {
    if (keptCount_ > 0)
        change(std::exchange(keptCount_, 0), nullptr);
}

void LQRouter::leaveFront(const std::function<void()>& leave) {
    if (screens_.empty())
        return leave();
    screens_.back()->afterLettingGoOfTheFocus(leave);
}

void LQRouter::pushVC(Screen screen) {
    screen->showBackButton();
    change(screens_.size(), std::move(screen));
}

void LQRouter::popView() {
    if (screens_.size() > keptCount_ + 1)
        change(screens_.size() - 1, nullptr);
}

void LQRouter::leaveForNextScreen(const LQBaseViewController& front) {
    if (!screens_.empty() && screens_.back().get() == &front)
        leavingForNext_ = &front;
}

void LQRouter::closeAll() {
    if (!screens_.empty())
        screens_.back()->viewWillDisappear();
    screens_.clear();
    left_.clear();
    keptCount_ = 0;
    leavingForNext_ = nullptr;
}

void LQRouter::change(std::size_t kept, Screen screen) {
    // The screens that left at the change before go now; the change may have been asked for by one of their handlers.
    for (Screen& left : left_) {
        stack_.remove(*left);
        postToMainThread([left = left.release()] { delete left; });
    }
    left_.clear();
    leavingForNext_ = nullptr;
    if (!screens_.empty())
        screens_.back()->viewWillDisappear();
    for (; screens_.size() > kept; screens_.pop_back())
        left_.push_back(std::move(screens_.back()));
    if (screen) {
        screen->titleChanged.connect([this] { updateTitle(); });
        screen->show_all();
        stack_.add(*screen);
        screens_.push_back(std::move(screen));
    }
    // The title changes before the focus moves, and what had the focus stays, hidden in the stack, until the next
    // change. A screen reader then hears the new title once: as its window's new name where the focus was on a control,
    // and with the new focus where it was in a page, whose tree is of another process and lies outside the window. Had
    // what had the focus gone, or left the window, it would say the title a second time with the new focus, or never.
    updateTitle();
    LQBaseViewController& front = *screens_.back();
    front.viewWillAppear();
    // The stack would hand a focus that it hides to the new screen's first control, which a screen reader says before
    // the control that the screen chooses, as the button of an empty list that My Books shows until its books come.
    Gtk::Widget* const focus = window_.get_focus();
    const bool focusLeft = focus && focus->is_ancestor(stack_) && !focus->is_ancestor(front);
    if (focusLeft)
        window_.unset_focus();
    stack_.set_visible_child(front);
    front.viewDidAppear();
    if (focusLeft && !window_.get_focus() && !front.placesFocusLater())
        front.child_focus(Gtk::DIR_TAB_FORWARD);
    for (Screen& left : left_)
        left->viewDidLeave();
}

void LQRouter::updateTitle() {
    const std::string title = screens_.empty() ? "" : screens_.back()->navigationTittle();
    window_.set_title(title.empty() ? applicationName : title + " – " + applicationName);
}

void LQRouter::setDefaultMenus(MenuEntries menus) {
    defaultMenus_ = std::move(menus);
    setDefaultMenu();
}

void LQRouter::setMenus(const MenuEntries& menus) {
    if (&menus != &menus_)
        menus_ = menus;
    for (Gtk::Widget* item : menuBar_.get_children())
        delete item;
    fillMenu(menuBar_, defaultMenus_, keys_);
    fillMenu(menuBar_, menus_, keys_);
    menusLine_ = lineHeightOf(window_);
    menusScreen_ = screenOf(window_);
    // A menu that shows as the size changes is built anew once it has closed.
    for (Gtk::Widget* item : menuBar_.get_children()) {
        if (Gtk::Menu* const menu = static_cast<Gtk::MenuItem*>(item)->get_submenu())
            menu->signal_hide().connect([this] { postToMainThread([this] { followTextSize(); }); });
    }
}

void LQRouter::followTextSize() {
    if ((lineHeightOf(window_) != menusLine_ || screenOf(window_) != menusScreen_) && !menuBar_.get_selected_item())
        setMenus(menus_);
}

void LQRouter::showSideMenu(Gtk::Widget& anchor) {
    if (!sideMenuEntries)
        return;
    notifications().LQWillShowMenuNotification();
    showActionSheet(anchor, LocalizedString("general-menu_button"), sideMenuEntries(),
                    [] { notifications().LQDidDissmissMenuNotification(); });
    notifications().LQDidShowMenuNotification();
}

} // namespace lq
