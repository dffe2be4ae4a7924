#include "app/support/focus_mark.h"
#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/sound.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using test::around;
using test::eventually;
using test::marksItsFocus;
using test::pixelsOf;
using test::RunningApp;
using Area = RunningApp::Area;

TEST(FocusRing, ShowsAtThreeToOneFromTheFirstMomentInTheDefaultAndTheHighContrastThemes) {
    // As the desktop's own switch does: a narrated book then opens on its play button.
    test::outputOf({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled",
                    "<true>"});
    const test::TempFolder folder;
    for (const char* theme : {"Adwaita", "HighContrast", "HighContrastInverse"}) {
        setenv("GTK_THEME", theme, 1);
        // A book of its own each time, as one that is already in My Books is not added again.
        const test::TalkingBook book{.title = theme,
                                     .chapters = {{{{"Opening", 1}, {"A tone", 1}}, test::mp3Of({{400, 2}})}}};
        RunningApp app(folder.write(std::string(theme) + ".zip", book.daisy202().zipped()));
        std::optional<RunningApp::FocusInView> play;
        ASSERT_TRUE(eventually([&] { return (play = app.placeOfFocus()) && play->name == "Play"; })) << theme;
        // Once the window has settled, before any key.
        eventually([] { return false; }, std::chrono::seconds(1));
        const auto playFocused = pixelsOf(around(play->focus));
        app.press("Tab");
        std::optional<RunningApp::FocusInView> next;
        // The next step's icon button.
        ASSERT_TRUE(eventually([&] { return (next = app.placeOfFocus()) && next->name.starts_with("Next"); }))
            << theme << ' ' << (next ? next->name : "");
        eventually([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_TRUE(marksItsFocus(pixelsOf(around(play->focus)), playFocused, play->focus)) << theme << " Play";
        const auto nextFocused = pixelsOf(around(next->focus));
        app.press("shift+Tab");
        ASSERT_TRUE(eventually([&] { return app.placeOfFocus() && app.placeOfFocus()->name == "Play"; })) << theme;
        eventually([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_TRUE(marksItsFocus(pixelsOf(around(next->focus)), nextFocused, next->focus)) << theme << " icon";
    }
    unsetenv("GTK_THEME");
}

// Under a screen reader, a PDF's page view lost the ring of its focused line once the keys came back from the
// program's own windows and keys, as the caret put back in the line took the focus from it: a reader who also sees
// the screen could not tell where the screen reader was.
TEST(FocusRing, MarksAPrintedPagesLineUnderAScreenReaderAfterTheProgramsOwnKeys) {
    test::outputOf({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled",
                    "<true>"});
    const test::TempFolder folder;
    RunningApp app(folder.write("lighthouse.pdf",
                                test::readFile(test::sourceFolder() / "tests/engine/office/pdf/para-latex.pdf")));
    const std::string second =
        "the water at dawn, the number of gulls resting on the breakwater, the names of the fishing boats";
    std::optional<Area> line;
    ASSERT_TRUE(eventually([&] { return (line = app.placeOfLetters(second)).has_value(); }));
    eventually([] { return false; }, std::chrono::seconds(2));
    const std::string window = app.activeWindow();
    const auto settle = [](int ms) { eventually([] { return false; }, std::chrono::milliseconds(ms)); };
    // Unmarked, then the second line of the page focused from the text's start.
    const auto unmarked = pixelsOf(around(*line));
    for (const char* key : {"F6", "ctrl+Tab", "ctrl+Tab"}) {
        app.press(key);
        settle(700);
    }
    ASSERT_TRUE(marksItsFocus(unmarked, pixelsOf(around(*line)), *line));
    // Each with the time that its window takes to close and the page to take the keys back.
    const std::vector<std::vector<std::pair<std::string, int>>> keys = {
        {{"ctrl+i", 1500}, {"Escape", 2500}},
        {{"ctrl+space", 300}, {"ctrl+space", 2500}},
        {{"F7", 1500}, {"Escape", 2500}},
        {{"ctrl+g", 1500}, {"Escape", 2500}},
    };
    for (const auto& presses : keys) {
        for (const auto& [key, wait] : presses) {
            app.press(key);
            settle(wait);
        }
        const std::string& name = presses.front().first;
        // No window is left over the page.
        ASSERT_TRUE(eventually([&] { return app.activeWindow() == window; })) << name << ": " << app.activeWindow();
        settle(500);
        EXPECT_TRUE(marksItsFocus(unmarked, pixelsOf(around(*line)), *line)) << name;
    }
}

/// Tabs through the controls of the window from the focus, and measures the mark of each as the focus leaves it for
/// the next. Gives the names of those whose focus is not marked at 3:1.
std::vector<std::string> unmarkedOnTheWay(RunningApp& app) {
    constexpr int mostControls = 40;
    const auto settle = [] { eventually([] { return false; }, std::chrono::milliseconds(400)); };
    std::vector<std::string> unmarked;
    std::optional<RunningApp::FocusInView> here;
    if (!eventually([&] { return (here = app.placeOfFocus()).has_value(); }, std::chrono::seconds(5)))
        return {"nothing focused"};
    std::vector<std::pair<std::string, int>> seen;
    for (int step = 0; step < mostControls; ++step) {
        settle();
        const auto focused = pixelsOf(around(here->focus));
        app.press("Tab");
        std::optional<RunningApp::FocusInView> next;
        eventually(
            [&] {
                return (next = app.placeOfFocus()) &&
                       (next->name != here->name || next->focus.x != here->focus.x || next->focus.y != here->focus.y);
            },
            std::chrono::seconds(3));
        settle();
        if (!marksItsFocus(pixelsOf(around(here->focus)), focused, here->focus))
            unmarked.push_back(here->name);
        seen.emplace_back(here->name, here->focus.y);
        if (!next || std::ranges::count(seen, std::pair{next->name, next->focus.y}) > 0)
            break;
        here = next;
    }
    return unmarked;
}

// The position slider and every button of the reading screen.
TEST(FocusRing, MarksEveryControlOfTheReadingScreen) {
    const test::TempFolder folder;
    const test::Epub epub{.chapters = {"<h1>Farming</h1><p>Corn grows in the valley.</p>"}};
    RunningApp app(folder.write("farming.epub", epub.files().zipped()));
    ASSERT_TRUE(app.comesToShow("Corn grows in the valley."));
    app.press("Tab");
    EXPECT_EQ(unmarkedOnTheWay(app), std::vector<std::string>{});
}

} // namespace
