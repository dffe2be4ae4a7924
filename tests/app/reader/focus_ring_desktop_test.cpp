#include "app/support/contrast.h"
#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/folders.h"
#include "support/sound.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <numbers>

namespace {

using test::contrast;
using test::eventually;
using test::RunningApp;
using Area = RunningApp::Area;

/// The screen's pixels in the area, each as red, green and blue.
std::vector<test::Rgb> pixelsOf(const Area& area) {
    static const bool opened = gdk_init_check(nullptr, nullptr);
    std::vector<test::Rgb> pixels;
    GdkPixbuf* shot =
        opened ? gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height)
               : nullptr;
    if (!shot)
        return pixels;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* bytes = gdk_pixbuf_read_pixels(shot);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const guchar* pixel = bytes + y * stride + x * channels;
            pixels.push_back({pixel[0], pixel[1], pixel[2]});
        }
    }
    g_object_unref(shot);
    return pixels;
}

/// The pixels around a control that change by 3:1 or more as the focus comes to it: at least a ring 2 pixels wide
/// around it, an ellipse for a round one, as WCAG asks of a mark of the focus.
bool marksItsFocus(const std::vector<test::Rgb>& without, const std::vector<test::Rgb>& with, const Area& control) {
    std::size_t changed = 0;
    for (std::size_t index = 0; index < without.size() && index < with.size(); ++index)
        changed += contrast(without[index], with[index]) >= 3;
    const double ring = 2 * std::numbers::pi * (control.width + control.height) / 2;
    return !without.empty() && changed >= ring;
}

Area around(const Area& control) {
    constexpr int margin = 6;
    return {control.x - margin, control.y - margin, control.width + 2 * margin, control.height + 2 * margin};
}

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

} // namespace
