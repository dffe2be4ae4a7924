#include "app/support/gtk_main.h"
#include "app/support/running_app.h"
#include "reader/popup_toolbar.h"
#include "shell/menu.h"
#include "shell/narrow_wrapping.h"
#include "shell/router.h"
#include "shell/window_size.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdkmm/pixbuf.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace lq {
namespace {

/// The menu that shows now, if any.
Gtk::Menu* shownMenu() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (auto* menu = dynamic_cast<Gtk::Menu*>(window->get_child()); menu && menu->get_mapped())
            return menu;
    return nullptr;
}

using Screen = test::ScreenWithText;

/// Opens a menu of `entries` over `window`.
using MenuOpener = std::function<void(Gtk::Window& window, const MenuEntries& entries)>;

/// The desktop's text at some times its usual size while it lasts.
class TextScaled {
public:
    explicit TextScaled(double times)
        : settings_(Gtk::Settings::get_default()), usualDpi_(settings_->property_gtk_xft_dpi()) {
        settings_->property_gtk_xft_dpi() = usualDpi_ * times;
    }
    ~TextScaled() { settings_->property_gtk_xft_dpi() = usualDpi_; }
    TextScaled(const TextScaled&) = delete;
    TextScaled& operator=(const TextScaled&) = delete;

private:
    const Glib::RefPtr<Gtk::Settings> settings_;
    const int usualDpi_;
};

/// Whether the window, shown, comes to be mapped.
bool comesToShow(Gtk::Window& window) {
    window.show();
    return test::eventually([&] { return window.get_mapped(); });
}

class MenuOnScreen : public testing::TestWithParam<Screen> {
protected:
    /// With `keys`, the entries have keys, which only a menu that has a group of keys can show.
    void seeTitlesWholeWithinTheScreen(const MenuOpener& open, bool keys = false);

    const test::GtkMain gtk_;
};

// In very large text a menu's entries, such as the side menu's book to read on with its author, were cut off at the
// screen's right edge, or, wrapped at every letter, took a line to each word and more than the screen's height. The
// menu takes the screen's width, and a title longer than that wraps between words; in ordinary text nothing changes.
// At twice the scale on a screen of 1024 by 768 px the book's entry, wrapped, was taller than the screen, and Down
// took the focus to it out of sight: each entry the focus reaches is whole within the menu's view.
TEST_P(MenuOnScreen, KeepsItsTitlesWholeWithinTheScreenAndWrapsThemBetweenWords) {
    seeTitlesWholeWithinTheScreen(
        [](Gtk::Window& window, const MenuEntries& entries) { showActionSheet(window, "Menu", entries); });
}

void MenuOnScreen::seeTitlesWholeWithinTheScreen(const MenuOpener& open, bool keys) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    const TextScaled scaled(textScale);
    Gtk::Window& main = LQRouter::instance().window();
    ASSERT_TRUE(comesToShow(main));

    const std::string lastRead = "Continue reading Reading Aloud\nMichael Williamson";
    const Glib::RefPtr<Gdk::Pixbuf> cover = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 32, 48);
    cover->fill(0x336699ff);
    MenuEntries entries{{.title = lastRead, .action = [] {}, .picture = cover},
                        {},
                        {"My Books", [] {}},
                        {"My Newspapers", [] {}},
                        {"Manage Libraries", [] {}}};
    if (keys) {
        entries[2].keys = {"<Control>Down"};
        entries[3].keys = {"<Control>Page_Down"};
    }
    open(main, entries);
    Gtk::Menu* menu = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (menu = shownMenu()) != nullptr; }));
    // Once it has its size.
    test::eventually([] { return false; }, std::chrono::milliseconds(500));

    const int screenWidth = width / scale;
    int menuX = 0;
    int menuY = 0;
    menu->get_toplevel()->get_window()->get_origin(menuX, menuY);
    EXPECT_LE(menuX + menu->get_allocated_width(), screenWidth);
    for (Gtk::Widget* child : menu->get_children()) {
        Gtk::Label* title = titleOf(*child);
        if (!title)
            continue;
        int lineWidth = 0;
        int linesHeight = 0;
        title->get_layout()->get_pixel_size(lineWidth, linesHeight);
        const std::string text = title->get_text();
        // Every letter and every line is within the title's room, and the room within the screen.
        EXPECT_LE(lineWidth, title->get_allocated_width()) << text << " is cut off";
        EXPECT_LE(linesHeight, title->get_allocated_height()) << text << " has lines out of its room";
        int x = 0;
        int y = 0;
        title->translate_coordinates(*menu->get_toplevel(), 0, 0, x, y);
        EXPECT_LE(menuX + x + title->get_allocated_width(), screenWidth) << text;
        // In the reader's size, as all else is, also where the window's bars are drawn smaller.
        EXPECT_EQ(lineHeightOf(*title), lineHeightOf(main)) << text;
        if (auto* const withKey = GTK_IS_ACCEL_LABEL(title->gobj()) ? GTK_ACCEL_LABEL(title->gobj()) : nullptr) {
            // A key shows whole beside its title, within the screen, or it is left out and takes hardly any room; in
            // text up to four times its size on a large screen it shows, smaller where the title leaves it too little
            // room.
            const int key = static_cast<int>(gtk_accel_label_get_accel_width(withKey));
            int least = 0;
            int natural = 0;
            title->get_preferred_width(least, natural);
            if (key >= lineHeightOf(*title) / 2 || textScale <= 4) {
                EXPECT_GE(title->get_allocated_width(), natural + key) << "the key of " << text << " is not drawn";
            }
        }
        if (textScale == 1) {
            EXPECT_EQ(title->get_layout()->get_line_count(), text == lastRead ? 2 : 1) << text;
        } else if (text == lastRead) {
            // The title takes the menu's width, and breaks a line within a word only where the word is wider than
            // that: the line before is full.
            EXPECT_GT(title->get_allocated_width(), screenWidth / 2) << text;
            const Glib::RefPtr<Pango::Layout> layout = title->get_layout();
            const int count = layout->get_line_count();
            const int lineHeight = linesHeight / count;
            for (int line = 1; line < count; ++line) {
                const int start = layout->get_line(line)->get_start_index();
                if (text[start - 1] == ' ' || text[start - 1] == '\n')
                    continue;
                Pango::Rectangle ink;
                Pango::Rectangle before;
                layout->get_line(line - 1)->get_pixel_extents(ink, before);
                EXPECT_GT(before.get_width(), title->get_allocated_width() - lineHeight)
                    << "line " << line << " of " << text << " starts within a word that would fit a line";
            }
        }
    }

    // Down walks the entries, and brings each, whole, into the menu's view within the screen.
    const int screenHeight = height / scale;
    int viewX = 0;
    int viewY = 0;
    menu->get_window()->get_origin(viewX, viewY);
    const int viewBottom = std::min(viewY + menu->get_window()->get_height(), screenHeight);
    for (Gtk::Widget* child : menu->get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(child);
        if (!item || !titleOf(*item))
            continue;
        for (int steps = 0; steps < 10 && menu->get_selected_item() != item; ++steps) {
            g_signal_emit_by_name(menu->gobj(), "move-current", GTK_MENU_DIR_NEXT);
            test::eventually([] { return false; }, std::chrono::milliseconds(100));
        }
        ASSERT_EQ(menu->get_selected_item(), item) << titleOf(*item)->get_text();
        // A title cut short is said whole.
        if (item == menu->get_children().front()) {
            EXPECT_NE(item->get_accessible()->get_name().find("Michael Williamson"), std::string::npos)
                << item->get_accessible()->get_name();
        }
        int itemX = 0;
        int itemY = 0;
        item->get_window()->get_origin(itemX, itemY);
        const int top = itemY + item->get_allocation().get_y();
        const int bottom = top + item->get_allocated_height();
        EXPECT_TRUE(top >= viewY && bottom <= viewBottom)
            << titleOf(*item)->get_text() << " at " << top << " to " << bottom << " in a view from " << viewY << " to "
            << viewBottom;
    }
    menu->deactivate();
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuOnScreen,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{1024, 768, 1, 10}, Screen{800, 600, 1, 10},
                                         Screen{1280, 900, 2, 10}, Screen{1024, 768, 2, 10}, Screen{800, 600, 2, 10},
                                         Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

class OwnMenuOnScreen : public MenuOnScreen {};

// A menu of a screen's own, as a book's in My Books is, was not fitted to the screen: in very large text its titles
// ran off the screen's edge.
TEST_P(OwnMenuOnScreen, KeepsItsTitlesWholeWithinTheScreenAndWrapsThemBetweenWords) {
    static std::unique_ptr<Gtk::Menu> menu;
    seeTitlesWholeWithinTheScreen([](Gtk::Window& window, const MenuEntries& entries) {
        menu = std::make_unique<Gtk::Menu>();
        fillMenu(*menu, entries);
        menu->attach_to_widget(window);
        menu->popup_at_widget(&window, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
        menu->select_first();
    });
    menu.reset();
}

class MenuBarMenuOnScreen : public MenuOnScreen {};

// In very large text the menus of the menu bar were drawn in the bar's size, smaller than the reader's; in the reader's
// size, a key beside a title, such as Ctrl+Down, was wider than a small screen, and the menu ran off it, its titles
// wrapped at every letter into a strip. A menu draws its keys smaller where the screen leaves too little room for
// them, and leaves them out where even that is too little; they still work.
TEST_P(MenuBarMenuOnScreen, KeepsItsTitlesAndKeysWholeWithinTheScreenInTheReadersSize) {
    seeTitlesWholeWithinTheScreen(
        [](Gtk::Window&, const MenuEntries& entries) {
            // Once the window has followed the size of the text, and built its menus anew.
            test::eventually([] { return false; }, std::chrono::milliseconds(300));
            LQRouter::instance().setMenus({{.title = "_Navigation", .children = entries}});
            auto* item = dynamic_cast<Gtk::MenuItem*>(LQRouter::instance().menuBar().get_children().back());
            ASSERT_TRUE(test::eventually([item] { return item->get_mapped(); }));
            item->mnemonic_activate(false);
        },
        true);
}

class ShortMenuOnScreen : public MenuOnScreen {};

// Beside short titles a key wider than the room that they leave it is drawn smaller, where it would fit in no less than
// half its size, rather than left out.
TEST_P(ShortMenuOnScreen, DrawsItsKeysSmallerBesideItsTitles) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    const TextScaled scaled(textScale);
    Gtk::Window& main = LQRouter::instance().window();
    ASSERT_TRUE(comesToShow(main));
    test::eventually([] { return false; }, std::chrono::milliseconds(300));
    LQRouter::instance().setMenus(
        {{.title = "_Go",
          .children = {{"On", [] {}, {"<Control><Shift>Page_Down"}}, {"Back", [] {}, {"<Control><Shift>Page_Up"}}}}});
    auto* item = dynamic_cast<Gtk::MenuItem*>(LQRouter::instance().menuBar().get_children().back());
    ASSERT_TRUE(test::eventually([item] { return item->get_mapped(); }));
    item->mnemonic_activate(false);
    Gtk::Menu* menu = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (menu = shownMenu()) != nullptr; }));
    test::eventually([] { return false; }, std::chrono::milliseconds(500));

    int menuX = 0;
    int menuY = 0;
    menu->get_toplevel()->get_window()->get_origin(menuX, menuY);
    int least = 0;
    int menuWidth = 0;
    menu->get_preferred_width(least, menuWidth);
    EXPECT_LE(menuX + menuWidth, width / scale);
    for (Gtk::Widget* child : menu->get_children()) {
        Gtk::Label* title = titleOf(*child);
        ASSERT_TRUE(title && GTK_IS_ACCEL_LABEL(title->gobj()));
        const int key = static_cast<int>(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(title->gobj())));
        int natural = 0;
        title->get_preferred_width(least, natural);
        EXPECT_GE(key, lineHeightOf(*title)) << title->get_text();
        EXPECT_GE(title->get_allocated_width(), natural + key) << "the key of " << title->get_text() << " is not drawn";
    }
    LQRouter::instance().menuBar().deactivate();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShortMenuOnScreen, testing::Values(Screen{1280, 900, 1, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, MenuBarMenuOnScreen,
                         testing::Values(Screen{1280, 900, 1, 10}, Screen{800, 600, 2, 10}, Screen{1280, 900, 1, 4},
                                         Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

INSTANTIATE_TEST_SUITE_P(Screens, OwnMenuOnScreen,
                         testing::Values(Screen{800, 600, 1, 10}, Screen{800, 600, 2, 10}, Screen{1024, 768, 1, 1}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

/// How a menu looked as it showed: its place and size, each title's text, room and lines, the titles that were not
/// drawn whole in their room, and its pixels.
struct MenuSeen {
    int width = 0;
    int height = 0;
    std::vector<std::tuple<std::string, int, int, int>> titles;
    std::vector<std::string> cut;
    /// Of those, the titles whose lines run past their room, not cut short where they end.
    std::vector<std::string> overrun;
    Glib::RefPtr<Gdk::Pixbuf> pixels;
    int x = 0;
    int y = 0;
};

MenuSeen seeMenu(Gtk::Menu& menu) {
    MenuSeen seen{menu.get_allocated_width(), menu.get_allocated_height(), {}, {}, {}};
    for (Gtk::Widget* child : menu.get_children()) {
        Gtk::Label* title = titleOf(*child);
        if (!title)
            continue;
        seen.titles.emplace_back(title->get_text(), title->get_allocated_width(), title->get_allocated_height(),
                                 title->get_layout()->get_line_count());
        int linesWidth = 0;
        int linesHeight = 0;
        title->get_layout()->get_pixel_size(linesWidth, linesHeight);
        if (title->get_layout()->is_ellipsized() || linesHeight > title->get_allocated_height())
            seen.cut.push_back(title->get_text());
        if (!title->get_layout()->is_ellipsized() && linesHeight > title->get_allocated_height())
            seen.overrun.push_back(title->get_text());
    }
    Glib::RefPtr<Gdk::Window> window = menu.get_toplevel()->get_window();
    seen.pixels = Gdk::Pixbuf::create(window, 0, 0, window->get_width(), window->get_height());
    window->get_origin(seen.x, seen.y);
    return seen;
}

/// How the text is made ten times its size and back.
enum class LargerText { ByResolution, ByFont };

using ScreenAndText = std::tuple<Screen, LargerText>;

/// A test's name for its screen and how its text is made larger, such as "800x600at2Text10ByFont".
std::string nameOfScreenAndText(const testing::TestParamInfo<ScreenAndText>& param) {
    return test::nameOf(std::get<0>(param.param)) +
           (std::get<1>(param.param) == LargerText::ByResolution ? "ByResolution" : "ByFont");
}

class KeptMenu : public testing::TestWithParam<ScreenAndText> {
protected:
    void SetUp() override {
        usualDpi_ = settings_->property_gtk_xft_dpi();
        usualFont_ = settings_->property_gtk_font_name();
    }
    void TearDown() override { setLarge(false); }

    /// As the desktop's settings do, some time before the reader next opens a menu.
    void setLarge(bool large) {
        constexpr int times = 10;
        if (std::get<1>(GetParam()) == LargerText::ByResolution) {
            settings_->property_gtk_xft_dpi() = large ? usualDpi_ * times : usualDpi_;
        } else {
            Pango::FontDescription font(usualFont_);
            if (large)
                font.set_size(font.get_size() * times);
            settings_->property_gtk_font_name() = font.to_string();
        }
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
    }

    /// Shows the window on the screen that the test asks for; false where the test has run on a desktop of its own.
    bool showOnTheScreen() {
        const auto [width, height, scale, textScale] = std::get<0>(GetParam());
        if (!test::onScreen(width, height, scale))
            return false;
        Gtk::Window& main = LQRouter::instance().window();
        const bool shown = comesToShow(main);
        EXPECT_TRUE(shown);
        return shown;
    }

    /// Opens the menu bar's last menu as its key does, and closes it once it has been seen; `whileShown` runs before.
    MenuSeen openAndSee(const std::function<void()>& whileShown = {}) {
        Gtk::MenuBar& bar = LQRouter::instance().menuBar();
        auto* item = dynamic_cast<Gtk::MenuItem*>(bar.get_children().back());
        item->mnemonic_activate(false);
        Gtk::Menu* menu = item->get_submenu();
        EXPECT_TRUE(test::eventually([&] { return menu->get_mapped(); }));
        // Once it has its size, and is drawn without the entry that a first opening selects.
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        menu->deselect();
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        const MenuSeen seen = seeMenu(*menu);
        if (whileShown)
            whileShown();
        bar.deactivate();
        EXPECT_TRUE(test::eventually([&] { return !menu->get_mapped(); }));
        // As long as the next key takes at least.
        test::eventually([] { return false; }, std::chrono::milliseconds(100));
        return seen;
    }

    const test::GtkMain gtk_;
    const Glib::RefPtr<Gtk::Settings> settings_ = Gtk::Settings::get_default();
    int usualDpi_ = 0;
    Glib::ustring usualFont_;
};

// A menu bar's menu is kept from one opening to the next, hidden, and a hidden menu is restyled only as it shows: after
// a change in the size of the desktop's text it was measured, fitted to the screen and placed in the size that it had
// last shown in, so that in the largest text it opened at its usual size, its titles in the new letters lost in its
// room, and back in the usual size it kept the titles narrowed and cut short that it had been fitted with. The menus
// follow each change of size, smaller and larger: in the largest text the menu is within the screen, and in the
// usual size again as it first was, to the pixel.
TEST_P(KeptMenu, FitsTheSizeOfTheTextEachTimeThatItOpens) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    LQRouter::instance().setMenus({{.title = "_Navigation",
                                    .children = {{"Continue reading Reading Aloud\nMichael Williamson", [] {}},
                                                 {"Next Heading", [] {}, {"<Control>Down"}},
                                                 {},
                                                 {"Go to Page", [] {}, {"<Control>g"}}}}});
    test::eventually([] { return false; }, std::chrono::milliseconds(200));
    const MenuSeen usual = openAndSee();

    const int screenWidth = width / scale;
    const int screenHeight = height / scale;
    for (int round = 0; round < 2; ++round) {
        setLarge(true);
        const MenuSeen large = openAndSee();
        // Fitted again to the same screen, restyled keys were measured anew only once the menu had its size, and an
        // entry of three lines was given the height of one.
        EXPECT_EQ(openAndSee().titles, large.titles);
        EXPECT_TRUE(large.width > usual.width && large.height > usual.height) << "round " << round;
        EXPECT_LE(large.width, screenWidth) << "round " << round;
        EXPECT_LE(large.height, screenHeight) << "round " << round;
        for (const auto& [text, titleWidth, titleHeight, lines] : large.titles)
            EXPECT_LE(titleWidth, screenWidth) << text << " in round " << round;

        setLarge(false);
        const MenuSeen back = openAndSee();
        EXPECT_EQ(std::tie(back.width, back.height), std::tie(usual.width, usual.height)) << "round " << round;
        EXPECT_EQ(back.titles, usual.titles) << "round " << round;
        ASSERT_TRUE(back.pixels && usual.pixels);
        EXPECT_TRUE(back.pixels->get_width() == usual.pixels->get_width() &&
                    back.pixels->get_height() == usual.pixels->get_height() &&
                    back.pixels->get_byte_length() == usual.pixels->get_byte_length() &&
                    std::equal(back.pixels->get_pixels(), back.pixels->get_pixels() + back.pixels->get_byte_length(),
                               usual.pixels->get_pixels()))
            << "round " << round << ": the menu looks other than it did before the text was large";
    }

    // A size changed while the menu shows is followed once it has closed.
    openAndSee([this] { setLarge(true); });
    const MenuSeen large = openAndSee([this] { setLarge(false); });
    EXPECT_TRUE(large.width > usual.width && large.height > usual.height);
    const MenuSeen back = openAndSee();
    EXPECT_EQ(back.titles, usual.titles);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptMenu,
                         testing::Combine(testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 2, 10}),
                                          testing::Values(LargerText::ByResolution, LargerText::ByFont)),
                         nameOfScreenAndText);

/// Makes the screen `width` by `height` px, no larger than it started, as a move to another monitor would.
void resizeScreen(int width, int height) {
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display.get());
    const std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> screen(
        XRRGetScreenResources(display.get(), root), XRRFreeScreenResources);
    ASSERT_TRUE(screen && screen->ncrtc > 0 && screen->noutput > 0);
    RRMode mode = None;
    for (int each = 0; each < screen->nmode; ++each) {
        if (std::cmp_equal(screen->modes[each].width, width) && std::cmp_equal(screen->modes[each].height, height))
            mode = screen->modes[each].id;
    }
    if (mode == None) {
        std::string name = std::to_string(width) + 'x' + std::to_string(height);
        XRRModeInfo info{};
        info.width = width;
        info.height = height;
        info.hTotal = width;
        info.vTotal = height;
        info.dotClock = static_cast<unsigned long>(width) * height * 60;
        info.name = name.data();
        info.nameLength = name.size();
        mode = XRRCreateMode(display.get(), root, &info);
        XRRAddOutputMode(display.get(), screen->outputs[0], mode);
    }
    // In the same resolution, which sizes the text where the desktop does not set it. The monitor is switched off
    // while the screen changes its size, which it may not be smaller than.
    const int screenNumber = DefaultScreen(display.get());
    const double millimetresAcross =
        1.0 * DisplayWidthMM(display.get(), screenNumber) / DisplayWidth(display.get(), screenNumber);
    const double millimetresDown =
        1.0 * DisplayHeightMM(display.get(), screenNumber) / DisplayHeight(display.get(), screenNumber);
    XGrabServer(display.get());
    XRRSetCrtcConfig(display.get(), screen.get(), screen->crtcs[0], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    XRRSetScreenSize(display.get(), root, width, height, static_cast<int>(std::lround(width * millimetresAcross)),
                     static_cast<int>(std::lround(height * millimetresDown)));
    XRRSetCrtcConfig(display.get(), screen.get(), screen->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0,
                     screen->outputs, 1);
    XUngrabServer(display.get());
    XSync(display.get(), False);
}

class KeptMenuOnAnotherScreen : public KeptMenu {};

// A menu bar's menu, fitted to a small screen in very large text, kept its narrowed titles on a larger one, as after a
// move to a larger monitor: only a change in the size of the text gave them back. The menus are built anew for the
// screen that the window is on, and on the larger screen again the menu is as it first was there.
TEST_P(KeptMenuOnAnotherScreen, FitsTheScreenEachTimeThatItOpens) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    Gtk::Window& main = LQRouter::instance().window();
    setLarge(true);
    LQRouter::instance().setMenus({{.title = "_Navigation",
                                    .children = {{"Continue reading Reading Aloud\nMichael Williamson", [] {}},
                                                 {"Next Heading", [] {}, {"<Control>Down"}},
                                                 {"Go to the Beginning of the Book", [] {}, {"<Control>Home"}}}}});
    test::eventually([] { return false; }, std::chrono::milliseconds(200));
    const auto screenIs = [&main](int screenWidth) {
        return test::eventually([&] {
            const std::optional<GdkRectangle> area = workAreaOf(main.gobj());
            return area && area->width == screenWidth;
        });
    };
    const MenuSeen large = openAndSee();
    // Fitted again to the same screen, restyled keys were measured anew only once the menu had its size, and an entry
    // of three lines was given the height of one.
    EXPECT_EQ(openAndSee().titles, large.titles);

    resizeScreen(640, 480);
    ASSERT_TRUE(screenIs(640));
    const MenuSeen small = openAndSee();
    EXPECT_LT(small.width, large.width);
    EXPECT_NE(small.titles, large.titles);
    // A wrapped title asked for the width of its whole text on one line, and its entry, measured at that width, was
    // given a line of "Next Heading" drawn in two. Cut short to the two lines that fit, the book's title with its
    // author showed "Contin…" and "Micha…". Each title is whole, in lines of its room, drawn smaller where the screen's
    // height holds no more, and within the screen.
    EXPECT_EQ(small.cut, std::vector<std::string>{});
    for (const auto& [text, titleWidth, titleHeight, lines] : small.titles) {
        EXPECT_LE(titleWidth, 640) << text;
        EXPECT_LE(titleHeight, 480) << text;
    }

    resizeScreen(width, height);
    ASSERT_TRUE(screenIs(width));
    const MenuSeen again = openAndSee();
    EXPECT_EQ(again.titles, large.titles);
    EXPECT_EQ(again.width, large.width);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptMenuOnAnotherScreen,
                         testing::Values(ScreenAndText{Screen{1280, 900, 1, 10}, LargerText::ByResolution}),
                         [](const auto& param) { return test::nameOf(std::get<0>(param.param)); });

/// Opens a menu of `entries`, as one of the program's kinds of menu opens, and gives it once it shows.
using MenuShower = std::function<Gtk::Menu*(const MenuEntries& entries)>;

/// Puts the pointer at `x`, `y` on the screen, as the reader's hand would leave it.
void warpPointer(int x, int y) {
    const Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default();
    display->get_default_seat()->get_pointer()->warp(display->get_default_screen(), x, y);
    display->sync();
    test::eventually([] { return false; }, std::chrono::milliseconds(200));
}

/// The menu's entry that lies under the pointer, if any.
const Gtk::Widget* entryUnderThePointer(Gtk::Menu& menu) {
    int x = 0;
    int y = 0;
    Gdk::Display::get_default()->get_default_seat()->get_pointer()->get_position(x, y);
    for (Gtk::Widget* entry : menu.get_children()) {
        int left = 0;
        int top = 0;
        entry->get_window()->get_origin(left, top);
        const Gtk::Allocation place = entry->get_allocation();
        if (x >= left + place.get_x() && x < left + place.get_x() + place.get_width() && y >= top + place.get_y() &&
            y < top + place.get_y() + place.get_height())
            return entry;
    }
    return nullptr;
}

class MenuShownOnAnotherScreen : public KeptMenu {
protected:
    /// Every kind of menu that the program shows, each as it opens.
    static std::vector<std::pair<std::string, MenuShower>> everyKind() {
        return {
            {"a menu button's",
             [](const MenuEntries& shown) {
                 showActionSheet(LQRouter::instance().window(), "Menu", shown);
                 return shownMenu();
             }},
            {"a list's own",
             [](const MenuEntries& shown) {
                 Gtk::Window& main = LQRouter::instance().window();
                 ownMenu = std::make_unique<Gtk::Menu>();
                 fillMenu(*ownMenu, shown);
                 ownMenu->attach_to_widget(main);
                 ownMenu->popup_at_widget(&main, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_CENTER, nullptr);
                 return ownMenu.get();
             }},
            {"the menu bar's",
             [](const MenuEntries& shown) {
                 LQRouter::instance().setMenus({{.title = "_Navigation", .children = shown}});
                 auto* item = dynamic_cast<Gtk::MenuItem*>(LQRouter::instance().menuBar().get_children().back());
                 test::eventually([item] { return item->get_mapped(); });
                 item->mnemonic_activate(false);
                 return item->get_submenu();
             }},
            {"the toolkit's, made from a model as the web view makes the page's", toolkitMenu},
            {"a text field's own", fieldMenu},
        };
    }

    /// A menu that the toolkit makes from a model, as the web view makes the page's own, of the entries' titles.
    static Gtk::Menu* toolkitMenu(const MenuEntries& shown) {
        const Glib::RefPtr<Gio::Menu> model = Gio::Menu::create();
        for (const MenuEntry& entry : shown)
            model->append(entry.title, "lq-test.none");
        toolkitsMenu.reset(Glib::wrap(GTK_MENU(gtk_menu_new_from_model(G_MENU_MODEL(model->gobj())))));
        Gtk::Window& main = LQRouter::instance().window();
        if (!main.get_action_group("lq-test")) {
            const Glib::RefPtr<Gio::SimpleActionGroup> actions = Gio::SimpleActionGroup::create();
            actions->add_action("none");
            main.insert_action_group("lq-test", actions);
        }
        toolkitsMenu->attach_to_widget(main);
        toolkitsMenu->popup_at_widget(&main, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_CENTER, nullptr);
        return toolkitsMenu.get();
    }

    /// The menu that the toolkit makes for a text field, its entries its own.
    static Gtk::Menu* fieldMenu(const MenuEntries&) {
        static Gtk::Entry* const field = [] {
            auto* made = new Gtk::Entry;
            made->set_text("Words of the book");
            return made;
        }();
        static Gtk::Window window;
        if (!window.get_child())
            window.add(*field);
        window.show_all();
        test::eventually([] { return window.get_mapped(); });
        field->grab_focus();
        g_signal_emit_by_name(field->gobj(), "popup-menu", nullptr);
        Gtk::Menu* menu = nullptr;
        test::eventually([&menu] { return (menu = shownMenu()) != nullptr; });
        return menu;
    }

    static inline std::unique_ptr<Gtk::Menu> ownMenu;
    static inline std::unique_ptr<Gtk::Menu> toolkitsMenu;
};

// A menu that showed as the screen changed, as on a move to a smaller monitor, kept the size and place that it had on
// the larger one, and ran off the screen: only the menu bar's were built anew, and only once they had closed. Every
// menu, a menu button's, a list's own, the menu bar's, is built anew for the screen that it shows on, and is as it
// was again on the larger one.
TEST_P(MenuShownOnAnotherScreen, IsBuiltAnewForTheScreenWhileItShows) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    setLarge(true);
    Gtk::Window& main = LQRouter::instance().window();
    const MenuEntries entries{{"Continue reading Reading Aloud\nMichael Williamson", [] {}},
                              {"Next Heading", [] {}, {"<Control>Down"}},
                              {"Go to the Beginning of the Book", [] {}, {"<Control>Home"}}};
    const std::vector<std::pair<std::string, MenuShower>> kinds = everyKind();
    int pointerOnAnotherEntry = 0;
    for (const auto& [kind, show] : kinds) {
        // Where the reader left it, on none of the menu's entries until the screen changes.
        warpPointer(320, 470);
        Gtk::Menu* menu = show(entries);
        ASSERT_TRUE(menu && test::eventually([menu] { return menu->get_mapped(); })) << kind;
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        const MenuSeen large = seeMenu(*menu);
        // As the keys move the focus.
        menu->select_item(*dynamic_cast<Gtk::MenuItem*>(menu->get_children().front()));

        resizeScreen(640, 480);
        test::eventually([&] {
            const std::optional<GdkRectangle> area = workAreaOf(main.gobj());
            return area && area->width == 640;
        });
        test::eventually([] { return false; }, std::chrono::milliseconds(1000));
        const MenuSeen small = seeMenu(*menu);
        EXPECT_TRUE(small.x >= 0 && small.y >= 0 && small.x + small.width <= 640 && small.y + small.height <= 480)
            << kind << " menu at " << small.x << ',' << small.y << ", " << small.width << " by " << small.height;
        EXPECT_EQ(small.cut, std::vector<std::string>{}) << kind;
        for (const auto& [text, titleWidth, titleHeight, lines] : small.titles)
            EXPECT_TRUE(titleWidth <= 640 && titleHeight <= 480) << kind << ": " << text;
        // The menu, placed anew under the pointer, selected the entry that came to lie under it.
        const Gtk::Widget* const underThePointer = entryUnderThePointer(*menu);
        EXPECT_EQ(menu->get_selected_item(), menu->get_children().front())
            << kind << ": " << (menu->get_selected_item() ? titleOf(*menu->get_selected_item())->get_text() : "none")
            << " is selected, the pointer on "
            << (underThePointer ? titleOf(const_cast<Gtk::Widget&>(*underThePointer))->get_text() : "none");
        pointerOnAnotherEntry += underThePointer && underThePointer != menu->get_children().front();

        resizeScreen(width, height);
        test::eventually([&] {
            const std::optional<GdkRectangle> area = workAreaOf(main.gobj());
            return area && area->width == width;
        });
        test::eventually([] { return false; }, std::chrono::milliseconds(1000));
        const MenuSeen again = seeMenu(*menu);
        EXPECT_EQ(again.titles, large.titles) << kind;
        menu->deactivate();
        LQRouter::instance().menuBar().deactivate();
        test::eventually([menu] { return !menu->get_mapped(); });
        test::eventually([] { return false; }, std::chrono::milliseconds(200));
    }
    ownMenu.reset();
    toolkitsMenu.reset();
    EXPECT_GT(pointerOnAnotherEntry, 0) << "the pointer lay on no other entry than the one that had the focus";
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShownOnAnotherScreen,
                         testing::Values(ScreenAndText{Screen{1280, 900, 1, 10}, LargerText::ByResolution}),
                         [](const auto& param) { return test::nameOf(std::get<0>(param.param)); });

class MenuShownInAnotherSize : public MenuShownOnAnotherScreen {};

// A menu that showed as the text changed its size stayed as it was: in the largest text its titles, in the new
// letters, were cut off in the room of the usual size. Every menu, the program's and the toolkit's, is built anew for
// the text's size while it shows, and is as it was again in the usual size.
TEST_P(MenuShownInAnotherSize, IsBuiltAnewForTheTextWhileItShows) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    const int screenWidth = width / scale;
    const int screenHeight = height / scale;
    const MenuEntries entries{{"Continue reading Reading Aloud\nMichael Williamson", [] {}},
                              {"Next Heading", [] {}, {"<Control>Down"}},
                              {"Go to the Beginning of the Book", [] {}, {"<Control>Home"}}};
    const auto settled = [] { test::eventually([] { return false; }, std::chrono::milliseconds(1500)); };
    for (const auto& [kind, show] : everyKind()) {
        Gtk::Menu* menu = show(entries);
        ASSERT_TRUE(menu && test::eventually([menu] { return menu->get_mapped(); })) << kind;
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        const MenuSeen usual = seeMenu(*menu);

        setLarge(true);
        settled();
        const MenuSeen large = seeMenu(*menu);
        EXPECT_TRUE(large.width > usual.width && large.height > usual.height)
            << kind << ": " << large.width << " by " << large.height << " px, as " << usual.width << " by "
            << usual.height << " in the usual size";
        EXPECT_TRUE(large.x >= 0 && large.y >= 0 && large.x + large.width <= screenWidth &&
                    large.y + large.height <= screenHeight)
            << kind << " menu at " << large.x << ',' << large.y << ", " << large.width << " by " << large.height;
        // Cut short, as on a small screen in the largest text, a title is whole in the lines that it has room for.
        EXPECT_EQ(large.overrun, std::vector<std::string>{}) << kind;

        setLarge(false);
        settled();
        const MenuSeen back = seeMenu(*menu);
        EXPECT_EQ(back.titles, usual.titles) << kind;
        EXPECT_EQ(std::tie(back.width, back.height), std::tie(usual.width, usual.height)) << kind;
        menu->deactivate();
        LQRouter::instance().menuBar().deactivate();
        test::eventually([menu] { return !menu->get_mapped(); });
        test::eventually([] { return false; }, std::chrono::milliseconds(200));
    }
    ownMenu.reset();
    toolkitsMenu.reset();
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShownInAnotherSize,
                         testing::Combine(testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 2, 10}),
                                          testing::Values(LargerText::ByResolution, LargerText::ByFont)),
                         nameOfScreenAndText);

/// How the strip of actions on the selected text looked: its width, and the height of its first button's picture.
struct StripSeen {
    int width = 0;
    int picture = 0;
    friend bool operator==(const StripSeen&, const StripSeen&) = default;
};

StripSeen seeStrip(LQPopupToolbar& strip) {
    auto& row = *dynamic_cast<Gtk::Container*>(strip.get_child());
    auto& button = *dynamic_cast<Gtk::Button*>(row.get_children().front());
    return {strip.get_allocated_width(), button.get_image()->get_allocated_height()};
}

class PopupStrip : public KeptMenu {};

// The strip of actions on the selected text kept its pictures 24 px high in the largest text, under letters ten times
// as high, and followed no change of the text or of the screen. Its pictures are as high as a line of the text while
// the screen's width leaves room, and follow each change while it shows, back to the usual size to the pixel.
TEST_P(PopupStrip, DrawsItsPicturesInTheReadersSizeWithinTheScreen) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    Gtk::Window& main = LQRouter::instance().window();
    LQPopupToolbar strip(*main.get_child(), {});
    strip.popup();
    ASSERT_TRUE(test::eventually([&] { return strip.get_mapped(); }));
    const auto settled = [] { test::eventually([] { return false; }, std::chrono::milliseconds(1500)); };
    settled();
    const StripSeen usual = seeStrip(strip);
    EXPECT_GE(usual.width, LQPopupToolbar::popupWidth());

    const auto seeLarge = [&](int screenWidth, const std::string& where) {
        const StripSeen large = seeStrip(strip);
        const int line = lineHeightOf(strip);
        EXPECT_GT(large.picture, usual.picture) << where;
        EXPECT_TRUE(large.picture >= line || large.width * 4 >= screenWidth * 3)
            << where << ": pictures " << large.picture << " px high beside a line of " << line << " px, in a strip "
            << large.width << " px wide";
        EXPECT_LE(large.width, screenWidth) << where;
    };
    setLarge(true);
    settled();
    seeLarge(width / scale, "in the largest text");
    setLarge(false);
    settled();
    EXPECT_EQ(seeStrip(strip), usual);

    setLarge(true);
    resizeScreen(640, 480);
    settled();
    seeLarge(640 / scale, "on a smaller screen");
    resizeScreen(width, height);
    settled();
    setLarge(false);
    settled();
    EXPECT_EQ(seeStrip(strip), usual);
    strip.popdown();
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupStrip,
                         testing::Values(ScreenAndText{Screen{1024, 768, 1, 10}, LargerText::ByResolution},
                                         ScreenAndText{Screen{800, 600, 2, 10}, LargerText::ByFont}),
                         nameOfScreenAndText);

class PopupStripInANarrowWindow : public KeptMenu {};

// The strip was fitted to the screen's width alone: in a window narrower than the screen, in the largest text, its
// pictures were drawn as large as the screen left room for, and the strip ran past the window, which cuts it off. It
// keeps within its window, its pictures still larger than their usual size.
TEST_P(PopupStripInANarrowWindow, KeepsWithinItsWindow) {
    if (!showOnTheScreen())
        return;
    const auto [width, height, scale, textScale] = std::get<0>(GetParam());
    const int screenWidth = width / scale;
    Gtk::Window& main = LQRouter::instance().window();
    main.resize(screenWidth / 2, height / scale / 2);
    const auto settled = [] { test::eventually([] { return false; }, std::chrono::milliseconds(1500)); };
    settled();
    const int windowWidth = main.get_allocated_width();
    ASSERT_LT(windowWidth * 4, screenWidth * 3);
    LQPopupToolbar strip(*main.get_child(), {});
    strip.popup();
    ASSERT_TRUE(test::eventually([&] { return strip.get_mapped(); }));
    settled();
    const StripSeen usual = seeStrip(strip);

    setLarge(true);
    settled();
    const StripSeen large = seeStrip(strip);
    EXPECT_GT(large.picture, usual.picture);
    EXPECT_LE(large.width, windowWidth) << "pictures " << large.picture << " px high";
    strip.popdown();
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupStripInANarrowWindow,
                         testing::Values(ScreenAndText{Screen{1024, 768, 1, 10}, LargerText::ByResolution},
                                         ScreenAndText{Screen{1280, 900, 2, 10}, LargerText::ByFont}),
                         nameOfScreenAndText);

class PopupStripOverTheText : public testing::TestWithParam<Screen> {};

// Pointed at the whole page, the strip of actions on the text was drawn above or below the page, where on a small
// screen in large text the bars left it little room: its pictures were bounded by that room, and it stood away from
// the words that it acts on. It stands next to the line of the sentence being read, with the room of the window above
// or below that line, its pictures as large as the text or the screen's width allows, within the screen.
TEST_P(PopupStripOverTheText, StandsNextToTheLineReadWithItsPicturesInTheReadersSize) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    const test::TempFolder folder;
    const std::string read = "Wheat.";
    const test::Epub epub{.chapters = {"<p>Cotton.</p><p>Rice.</p><p>" + read + "</p><p>Barley.</p>"}};
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    test::RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(app.comesToShow("Cotton."));
    app.press("alt+Right");
    app.press("alt+Right");
    // Lit as a sentence or, while its words are read, word by word.
    ASSERT_TRUE(test::eventually(
        [&] { return app.textOnBackground("255,255,0") == read || app.textOnBackground("246,166,47") == read; }));
    app.press("ctrl+e");
    ASSERT_TRUE(test::eventually([&] { return app.placeOfButton("Look Up a Word").has_value(); }));
    test::eventually([] { return false; }, std::chrono::seconds(1));
    // Where the line stands as the strip shows beside it: the page may still have been keeping it in sight as it lit.
    const std::optional<test::RunningApp::Area> line = app.placeOfLetters(read);
    ASSERT_TRUE(line);

    const test::RunningApp::Area screen{0, 0, width / scale, height / scale};
    std::vector<test::RunningApp::Area> buttons;
    for (const char* name : {"Edit", "Add Pronunciation", "Look Up a Word"}) {
        const std::optional<test::RunningApp::Area> button = app.placeOfButton(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(screen.contains(*button))
            << name << " at " << button->x << ',' << button->y << ", " << button->width << " by " << button->height;
        buttons.push_back(*button);
    }
    const test::RunningApp::Area& first = buttons.front();
    const test::RunningApp::Area& last = buttons.back();
    // The fourth button stands before the three.
    const int stripWidth = (last.x + last.width - first.x) * 4 / 3;
    // Between the strip and the line, no more than its arrow and its border.
    const int gap = std::max(line->y - (first.y + first.height), first.y - (line->y + line->height));
    EXPECT_TRUE(gap >= 0 && gap <= 24) << "buttons at " << first.y << '+' << first.height << ", the line at " << line->y
                                       << '+' << line->height;
    // As high as a line of the program's text, a picture's usual 16 px as many times larger as the text is, or as the
    // screen's width leaves room for.
    EXPECT_GE(first.height, std::min(16 * textScale, stripWidth / 4))
        << "in a strip " << stripWidth << " px wide on a screen " << screen.width << " px wide";
    EXPECT_GE(stripWidth * 5, std::min(16 * textScale * 4, screen.width) * 4);
    app.press("Escape");
    EXPECT_TRUE(test::eventually([&] { return !app.placeOfButton("Look Up a Word"); }));
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupStripOverTheText,
                         testing::Values(Screen{1024, 768, 1, 10}, Screen{800, 600, 2, 2}),
                         [](const auto& param) { return test::nameOf(param.param); });

// The strip followed a change of the screen's size or of the text's, but not of its window's: made narrower while the
// strip showed, the window wrapped the text anew, which moved the line that the strip acts on, and the strip stood
// where that line had been. It stands next to its line again, within the window, once the window has changed its size,
// narrower or lower.
TEST(PopupStripInAResizedWindow, StandsNextToItsLineWithinTheWindow) {
    constexpr int width = 1024;
    constexpr int height = 768;
    if (!test::onScreen(width, height))
        return;
    const test::GtkMain gtk;
    const test::TempFolder folder;
    const std::string read = "Wheat.";
    std::string wraps = "<p>Cotton";
    for (int field = 0; field < 12; ++field)
        wraps += " and rice and barley and millet";
    const test::Epub epub{.chapters = {wraps + " grow.</p><p>Rice.</p><p>" + read + "</p><p>Barley.</p>"}};
    constexpr int textScale = 3;
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    test::RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    unsetenv("GDK_DPI_SCALE");
    ASSERT_TRUE(app.comesToShow("Rice."));
    const auto resize = [](int across, int down) {
        test::outputOf({"xdotool", "getactivewindow", "windowsize", std::to_string(across), std::to_string(down)});
        test::eventually([] { return false; }, std::chrono::seconds(1));
    };
    resize(width, height);
    app.press("alt+Right");
    app.press("alt+Right");
    ASSERT_TRUE(test::eventually(
        [&] { return app.textOnBackground("255,255,0") == read || app.textOnBackground("246,166,47") == read; }));
    app.press("ctrl+e");
    ASSERT_TRUE(test::eventually([&] { return app.placeOfButton("Look Up a Word").has_value(); }));
    test::eventually([] { return false; }, std::chrono::seconds(1));

    const auto window = [] {
        std::map<std::string, int> values;
        std::istringstream lines(test::outputOf({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"}));
        for (std::string line; std::getline(lines, line);) {
            if (const std::size_t equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
        return test::RunningApp::Area{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    };
    const auto nextToItsLine = [&](const std::string& where) {
        const std::optional<test::RunningApp::Area> line = app.placeOfLetters(read);
        ASSERT_TRUE(line) << where;
        const test::RunningApp::Area shownIn = window();
        for (const char* name : {"Edit", "Look Up a Word"}) {
            const std::optional<test::RunningApp::Area> button = app.placeOfButton(name);
            ASSERT_TRUE(button) << name << ' ' << where;
            EXPECT_TRUE(shownIn.contains(*button))
                << name << " at " << button->x << ',' << button->y << ", " << button->width << " by " << button->height
                << " in a window at " << shownIn.x << ',' << shownIn.y << ", " << shownIn.width << " by "
                << shownIn.height << ' ' << where;
            // Between the strip and the line, no more than its arrow and its border.
            const int gap = std::max(line->y - (button->y + button->height), button->y - (line->y + line->height));
            EXPECT_TRUE(gap >= 0 && gap <= 24) << name << " at " << button->y << '+' << button->height
                                               << ", the line at " << line->y << '+' << line->height << ' ' << where;
        }
    };
    nextToItsLine("in the wide window");
    const int lineWas = app.placeOfLetters(read)->y;
    resize(width / 3, height);
    ASSERT_GT(app.placeOfLetters(read)->y, lineWas + 24) << "the narrower window wraps the text above the line anew";
    nextToItsLine("in the narrower window");
    resize(width, height * 2 / 3);
    nextToItsLine("in the wide and lower window");
    app.press("Escape");
    EXPECT_TRUE(test::eventually([&] { return !app.placeOfButton("Look Up a Word"); }));
}

/// The processes that `parent` started whose name begins so.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state parent …", where the name may hold spaces and brackets.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream after(line.substr(close + 1));
        char state = 0;
        pid_t parentOfIt = 0;
        if (line.compare(open + 1, name.size(), name) == 0 && after >> state >> parentOfIt && parentOfIt == parent)
            children.push_back(std::stoi(line.substr(0, open)));
    }
    return children;
}

/// The screen's pixels.
Glib::RefPtr<Gdk::Pixbuf> screenShot() {
    const Glib::RefPtr<Gdk::Window> root = Gdk::Window::get_default_root_window();
    return Gdk::Pixbuf::create(root, 0, 0, root->get_width(), root->get_height());
}

int pixelsChanged(const Glib::RefPtr<Gdk::Pixbuf>& before, const Glib::RefPtr<Gdk::Pixbuf>& after) {
    if (before->get_byte_length() != after->get_byte_length() || before->get_n_channels() != after->get_n_channels())
        return -1;
    const guint8* const was = before->get_pixels();
    const guint8* const is = after->get_pixels();
    const int channels = before->get_n_channels();
    int changed = 0;
    for (gsize at = 0; at + channels <= before->get_byte_length(); at += channels)
        changed += !std::equal(was + at, was + at + channels, is + at);
    return changed;
}

/// Stops the processes until it goes.
class Stopped {
public:
    explicit Stopped(std::vector<pid_t> processes) : processes_(std::move(processes)) {
        for (const pid_t process : processes_)
            ::kill(process, SIGSTOP);
    }
    ~Stopped() {
        for (const pid_t process : processes_)
            ::kill(process, SIGCONT);
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

private:
    std::vector<pid_t> processes_;
};

// The strip asks the page where the line that it acts on stands, and a page that is busy, or still loading, does not
// answer in time: the strip then shows all the same within half a second, pointed at the page, and the program goes
// on when the page is free again.
TEST(PopupStripOverABusyPage, ShowsWithoutThePagesAnswer) {
    const test::GtkMain gtk;
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<p>Cotton.</p><p>Rice.</p><p>Wheat.</p>"}};
    test::RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Cotton."));
    test::eventually([] { return false; }, std::chrono::seconds(1));
    const std::vector<pid_t> pages = childrenNamed(app.pid(), "WebKitWebProces");
    ASSERT_FALSE(pages.empty());
    {
        const Stopped busy(pages);
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
        const Glib::RefPtr<Gdk::Pixbuf> before = screenShot();
        app.press("ctrl+e");
        // Four pictures and the strip's border, a few hundred pixels at the least.
        constexpr int stripPixels = 300;
        int changed = 0;
        EXPECT_TRUE(test::eventually([&] { return (changed = pixelsChanged(before, screenShot())) >= stripPixels; },
                                     std::chrono::milliseconds(1500)))
            << changed << " pixels changed";
        app.press("Escape");
        test::eventually([] { return false; }, std::chrono::milliseconds(300));
    }
    // The late answer finds the strip gone.
    app.press("alt+Right");
    EXPECT_TRUE(test::eventually([&] {
        return app.textOnBackground("255,255,0") == "Rice." || app.textOnBackground("246,166,47") == "Rice.";
    })) << app.textOnBackground("255,255,0")
        << " | " << app.textOnBackground("246,166,47");
}

/// How many lines of the file hold the text.
int linesWith(const std::filesystem::path& file, const std::string& text) {
    std::ifstream log(file);
    int lines = 0;
    for (std::string line; std::getline(log, line);)
        lines += line.find(text) != std::string::npos;
    return lines;
}

// After each change of the screen's or the text's size, the bars of the reading screen were laid in two rows again,
// to be measured, and folded into one at the next look, and the screen is looked at a few times over two seconds: on
// a small screen the page and its bars jumped up and down as often. They are measured in two rows without being shown
// so, and change their rows once, if at all, for each change: into one row on a smaller screen, and into two again
// once the window is high enough.
TEST(BarsOnAnotherScreen, ChangeTheirRowsOnceForEachChange) {
    constexpr int width = 1024;
    constexpr int height = 768;
    if (!test::onScreen(width, height, 2))
        return;
    const test::GtkMain gtk;
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Fields</h1><p>The farmer sows wheat.</p>"}};
    const std::filesystem::path book = folder.write("farming.epub", epub.files().zipped());
    // The screen tells how it lays its bars out.
    setenv("G_MESSAGES_DEBUG", "Lumenquill", 1);
    std::optional<test::RunningApp> started;
    {
        const test::OutputRedirection redirection(folder / "program.log");
        started.emplace(book);
    }
    unsetenv("G_MESSAGES_DEBUG");
    test::RunningApp& app = *started;
    ASSERT_TRUE(app.comesToShow("The farmer sows wheat."));
    // Each change is looked at for two seconds.
    const auto settled = [] { test::eventually([] { return false; }, std::chrono::seconds(3)); };
    settled();
    const auto rows = [&] {
        return std::pair(linesWith(folder / "program.log", "in one row"),
                         linesWith(folder / "program.log", "in two rows"));
    };
    const auto logged = [&] {
        std::ifstream log(folder / "program.log");
        return std::string(std::istreambuf_iterator<char>(log), {});
    };
    EXPECT_EQ(rows(), std::pair(0, 0)) << logged();
    resizeScreen(800, 600);
    settled();
    EXPECT_EQ(rows(), std::pair(1, 0)) << "folded, unfolded on the smaller screen:\n" << logged();
    // The window keeps its size on the larger screen, too low for two rows, until the reader makes it higher.
    resizeScreen(width, height);
    settled();
    EXPECT_EQ(rows(), std::pair(1, 0)) << "folded, unfolded on the larger screen again:\n" << logged();
    test::outputOf({"xdotool", "getactivewindow", "windowsize", std::to_string(width), std::to_string(height)});
    settled();
    EXPECT_EQ(rows(), std::pair(1, 1)) << "folded, unfolded in a higher window:\n" << logged();
}

} // namespace
} // namespace lq
