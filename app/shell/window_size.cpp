#include "shell/window_size.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>

namespace lq {
namespace {

/// What a window manager's frame commonly takes: a title bar and thin borders.
constexpr WindowSize usualFrame{8, 40};

} // namespace

WindowSize sizeWithin(WindowSize wanted, WindowSize workArea, WindowSize frame) {
    const auto within = [](int want, int room, int taken) { return std::clamp(room - taken, 1, std::max(want, 1)); };
    return {within(wanted.width, workArea.width, frame.width), within(wanted.height, workArea.height, frame.height)};
}

void fitFirstSize(Gtk::Window& window, WindowSize wanted) {
    const Glib::RefPtr<Gdk::Display> display = window.get_display();
    Glib::RefPtr<Gdk::Monitor> monitor = display->get_primary_monitor();
    if (!monitor && display->get_n_monitors() > 0)
        monitor = display->get_monitor(0);
    Gdk::Rectangle area;
    if (monitor)
        monitor->get_workarea(area);
    // The work area is told in the window's pixels, which the desktop's scale makes larger.
    const WindowSize first =
        area.get_width() > 0 ? sizeWithin(wanted, {area.get_width(), area.get_height()}, usualFrame) : wanted;
    window.set_default_size(first.width, first.height);
}

} // namespace lq
