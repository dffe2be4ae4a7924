#include "app/support/gtk_main.h"
#include "app/support/running_app.h"
#include "shell/placeholder_view.h"
#include "shell/window_size.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/screen.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/dialog.h>
#include <gtkmm/scrolledwindow.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

// Last, as its macros would clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using test::eventually;
using test::RunningApp;

/// A property of 32-bit numbers, as the window manager sets it.
std::vector<long> numbers(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
    return values;
}

/// The main window without and with its frame, and the work area of the screen, in the desktop's pixels.
struct Placement {
    RunningApp::Area window;
    RunningApp::Area framed;
    RunningApp::Area workArea;
};

/// Of the program's window whose title matches `name`.
std::optional<Placement> placementOf(const RunningApp& app, const std::string& name = "Lumenquill$") {
    std::istringstream ids(test::outputOf(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(app.pid()), "--name", name}));
    Window window = 0;
    if (!(ids >> window))
        return std::nullopt;
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    const std::vector<long> frame = numbers(display.get(), window, "_NET_FRAME_EXTENTS");
    const std::vector<long> area = numbers(display.get(), root, "_NET_WORKAREA");
    if (!XGetWindowAttributes(display.get(), window, &attributes) ||
        !XTranslateCoordinates(display.get(), window, root, 0, 0, &x, &y, &child) || frame.size() != 4 ||
        area.size() < 4)
        return std::nullopt;
    const auto [left, right, top, bottom] = std::tuple(frame[0], frame[1], frame[2], frame[3]);
    return Placement{
        {x, y, attributes.width, attributes.height},
        {static_cast<int>(x - left), static_cast<int>(y - top), static_cast<int>(attributes.width + left + right),
         static_cast<int>(attributes.height + top + bottom)},
        {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])}};
}

TEST(MainWindow, FirstFitsTheScreensWorkAreaAtEveryScaleOfTheDesktop) {
    const std::vector<std::pair<const char*, const char*>> scales[] = {
        {}, {{"GDK_SCALE", "2"}}, {{"GDK_DPI_SCALE", "2"}}, {{"GDK_SCALE", "2"}, {"GDK_DPI_SCALE", "1.5"}}};
    for (const auto& scale : scales) {
        for (const auto& [name, value] : scale)
            setenv(name, value, 1);
        const RunningApp app;
        ASSERT_TRUE(eventually([&] { return app.activeWindow().starts_with("My Books"); }));
        std::optional<Placement> placed;
        EXPECT_TRUE(eventually([&] {
            placed = placementOf(app);
            return placed && placed->workArea.contains(placed->framed);
        })) << (scale.empty() ? "" : scale.back().first)
            << ": " << (placed ? placed->framed.width : 0) << 'x' << (placed ? placed->framed.height : 0);
        // Where the screen has room, the window has the size that it asks for.
        if (scale.empty() && placed) {
            EXPECT_EQ(placed->window.width, 1000);
            EXPECT_EQ(placed->window.height, 760);
        }
        for (const auto& [name, value] : scale)
            unsetenv(name);
    }
}

/// Screens smaller than the one that the tests are commonly shown on.
class OnScreen : public testing::TestWithParam<std::pair<int, int>> {};

// In the largest text the toolkit's chooser set its two buttons one above the other, each as high as a tenth of the
// screen's text, and stood below the foot of a screen of 768 px at twice the scale, its Open button with it.
TEST_P(OnScreen, TheImportDialogFitsTheWorkAreaWithItsButtonsAtEveryScaleOfTheDesktopAndInTheLargestText) {
    const auto [screenWidth, screenHeight] = GetParam();
    if (!test::onScreen(screenWidth, screenHeight))
        return;
    for (const auto& [scale, text] : {std::pair{1, 1}, {2, 1}, {1, 10}, {2, 10}}) {
        setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
        setenv("GDK_DPI_SCALE", std::to_string(text).c_str(), 1);
        RunningApp app;
        ASSERT_TRUE(eventually([&] { return app.activeWindow().starts_with("My Books"); }));
        app.press("ctrl+o");
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Open a Book"; })) << app.activeWindow();
        const std::string where = "GDK_SCALE=" + std::to_string(scale) + " GDK_DPI_SCALE=" + std::to_string(text);
        std::optional<Placement> placed;
        // Within the work area, frame and all, the chooser's buttons can be reached.
        EXPECT_TRUE(eventually(
            [&] {
                placed = placementOf(app, "^Open a Book$");
                return placed && placed->workArea.contains(placed->framed);
            },
            std::chrono::seconds(10)))
            << where << ": " << (placed ? placed->framed.x : 0) << ',' << (placed ? placed->framed.y : 0) << ' '
            << (placed ? placed->framed.width : 0) << 'x' << (placed ? placed->framed.height : 0) << " in "
            << (placed ? placed->workArea.width : 0) << 'x' << (placed ? placed->workArea.height : 0);
        // The buttons are told in the program's pixels.
        const RunningApp::Area screen{0, 0, screenWidth / scale, screenHeight / scale};
        for (const char* name : {"Cancel", "Open"}) {
            std::optional<RunningApp::Area> button;
            EXPECT_TRUE(eventually([&] {
                button = app.placeOfButton(name);
                return button && button->height > 0 && screen.contains(*button);
            })) << where
                << ": " << name << " at " << (button ? button->y : 0) << '+' << (button ? button->height : 0);
        }
        app.press("Escape");
        unsetenv("GDK_SCALE");
        unsetenv("GDK_DPI_SCALE");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OnScreen,
                         testing::Values(std::pair(1280, 900), std::pair(1024, 768), std::pair(800, 600)),
                         [](const auto& screen) {
                             return std::to_string(screen.param.first) + 'x' + std::to_string(screen.param.second);
                         });

TEST(MainWindow, AsksForAFirstSizeWithinTheWorkAreaAtTwiceTheScale) {
    // Some window managers cut a window that asks for more than the screen, as this desktop's does, and others do not.
    setenv("GDK_SCALE", "2", 1);
    const test::GtkMain gtk;
    Gdk::Rectangle area;
    Gdk::Display::get_default()->get_monitor(0)->get_workarea(area);
    ASSERT_LT(area.get_height(), 760);
    Gtk::Window window;
    lq::fitFirstSize(window, {1000, 760});
    int width = 0;
    int height = 0;
    window.get_default_size(width, height);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, area.get_width());
    EXPECT_GT(height, 0);
    EXPECT_LT(height, area.get_height());
    unsetenv("GDK_SCALE");
}

TEST(MainWindow, AHintInTheLargestTextIsDrawnWholeWithinTheWindowAndNoSmallerThanItNeeds) {
    setenv("GDK_DPI_SCALE", "10", 1);
    const test::TempFolder folder;
    const test::Epub epub{.title = "Farming", .chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Corn grows in the valley."));
    // A book with no other view or voice says so, in more lines than the window holds at this size: drawn smaller, but
    // only as far as it must be, as it still stands more than a third of the window high.
    const std::string hint = "This book has no other view or voice to switch to.";
    app.press("F9");
    std::optional<Placement> placed;
    std::optional<RunningApp::Area> letters;
    EXPECT_TRUE(eventually(
        [&] {
            placed = placementOf(app);
            letters = app.placeOfLetters(hint);
            return placed && letters && placed->window.contains(*letters) &&
                   letters->height > placed->window.height / 3;
        },
        std::chrono::seconds(5)))
        << (letters ? letters->y : 0) << "+" << (letters ? letters->height : 0) << " in "
        << (placed ? placed->window.y : 0) << "+" << (placed ? placed->window.height : 0);
    unsetenv("GDK_DPI_SCALE");
}

// A window was measured at its natural width, capped by the screen, where its words took a few lines; shown at the
// narrower width that it asked for, they took many more, and the window grew past the screen's foot. Measured at the
// width that it gets, its words scroll within the screen.
TEST(MainWindow, AWindowNarrowerThanItsWordsIsMeasuredAtItsWidthAndKeepsWithinTheScreen) {
    const test::GtkMain gtk;
    lq::keepWindowsWithinTheScreen();
    Gdk::Rectangle area;
    Gdk::Display::get_default()->get_monitor(0)->get_workarea(area);
    Gtk::Window window;
    window.set_default_size(300, 200);
    std::string text;
    for (int word = 0; word < 700; ++word)
        text += "word ";
    Gtk::Label words(text);
    words.set_line_wrap();
    words.set_max_width_chars(400);
    window.add(words);
    window.show_all();
    ASSERT_TRUE(eventually([&] { return window.get_mapped(); }, std::chrono::seconds(10)));
    eventually([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_LE(window.get_allocated_height(), area.get_height()) << window.get_allocated_width() << " px wide";
    EXPECT_LE(window.get_allocated_width(), area.get_width());
}

// A label that was narrowed, cut short or wrapped within its words, to keep its window within the screen in very large
// text stayed so while its window lived: once the text is of its usual size again, it is laid out as before, on one
// line and as wide as its words.
TEST(MainWindow, ALabelNarrowedForLargeTextGetsItsWidthBackWhenTheTextIsSmallerAgain) {
    const test::GtkMain gtk;
    lq::keepWindowsWithinTheScreen();
    const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    const Glib::ustring usualFont = settings->property_gtk_font_name();
    const std::string words = "Wide words without end in sight";
    Gtk::Window window;
    Gtk::Label label(words);
    window.add(label);
    window.show_all();
    const auto widths = [](Gtk::Widget& widget) {
        std::pair<int, int> leastAndNatural;
        widget.get_preferred_width(leastAndNatural.first, leastAndNatural.second);
        return leastAndNatural;
    };
    const auto leastWidth = [&](Gtk::Widget& widget) { return widths(widget).first; };
    ASSERT_TRUE(eventually([&] { return window.get_mapped(); }, std::chrono::seconds(10)));
    // On one line, the label asks for the width of its words.
    const int usual = leastWidth(label);
    EXPECT_EQ(usual, widths(label).second);
    Gdk::Rectangle area;
    Gdk::Display::get_default()->get_monitor(0)->get_workarea(area);
    settings->property_gtk_font_name() = "Sans 90";
    // Its words are wider than the screen; it asks for less.
    EXPECT_TRUE(eventually(
        [&] {
            const auto [least, natural] = widths(label);
            return natural > area.get_width() && least < area.get_width();
        },
        std::chrono::seconds(10)))
        << widths(label).first << " px wide for words of " << widths(label).second << " on a screen of "
        << area.get_width();
    settings->property_gtk_font_name() = usualFont;
    EXPECT_TRUE(eventually([&] { return leastWidth(label) == usual; }, std::chrono::seconds(10)))
        << leastWidth(label) << " px wide, against " << usual;
    eventually([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(leastWidth(label), usual);
}

// A dialog whose content scrolls already, and whose view must be taller than the screen, as a settings sheet's that
// shows its tallest control in the largest text, was given a view that scrolls for the rest of its content, though
// there was none, each time it was fitted: the empty views took the height from its own, which on a small screen was
// left a strip.
TEST(MainWindow, ADialogWhoseContentScrollsKeepsItsHeightForItsOwnView) {
    const test::GtkMain gtk;
    lq::keepWindowsWithinTheScreen();
    Gdk::Rectangle area;
    Gdk::Display::get_default()->get_monitor(0)->get_workarea(area);
    Gtk::Dialog dialog;
    dialog.add_button("Close", Gtk::RESPONSE_CLOSE);
    Gtk::ScrolledWindow view;
    view.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    view.set_propagate_natural_height();
    view.set_min_content_height(area.get_height() + 100);
    Gtk::Label words("Words");
    view.add(words);
    dialog.get_content_area()->pack_start(view);
    dialog.show_all();
    ASSERT_TRUE(eventually([&] { return dialog.get_mapped(); }, std::chrono::seconds(10)));
    eventually([] { return false; }, std::chrono::milliseconds(500));
    int buttons = 0;
    int natural = 0;
    dialog.get_action_area()->get_preferred_height(buttons, natural);
    // The view has all of the content area but the buttons' row.
    EXPECT_GE(view.get_allocated_height() + buttons + 2 * dialog.get_content_area()->get_spacing() + 12,
              dialog.get_content_area()->get_allocated_height())
        << view.get_allocated_height() << " px of " << dialog.get_content_area()->get_allocated_height();
}

TEST(MainWindow, AnEmptyListsExplanationScrollsRatherThanMakeTheWindowTallerThanTheScreen) {
    const test::GtkMain gtk;
    lq::LQPlaceHolderView explanation;
    explanation.setTitle("No books yet", "document-open", std::string(40, 'w') + " " + std::string(2000, 'x'));
    explanation.addAction("Add a Book", [] {});
    explanation.show_all();
    int least = 0;
    int natural = 0;
    explanation.get_preferred_height(least, natural);
    EXPECT_LT(least, 100);
    EXPECT_GT(natural, 100);
}

} // namespace
