/// Keeps the program's windows within their monitor's work area: the screen less its panels. For the main thread.
#pragma once

#include <gtkmm/window.h>

#include <optional>

namespace lq {

struct WindowSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

/// What a window manager's frame commonly takes: a title bar and thin borders.
constexpr WindowSize usualFrame{8, 40};

/// What the window manager's frame adds around `window`: its own once it shows, else that of the window it stands
/// over, else the usual one.
WindowSize frameOf(GtkWindow* window);

/// The size of a window that would be `wanted`, within `workArea` once its frame, which the window manager adds
/// around it, is counted.
WindowSize sizeWithin(WindowSize wanted, WindowSize workArea, WindowSize frame);

/// The work area of the monitor that shows most of `window`, or of the display's first monitor before it shows, in the
/// window's pixels: the screen less its panels.
std::optional<GdkRectangle> workAreaOf(GtkWindow* window);

/// Shows the window first at `wanted`, or smaller where the monitor's work area is smaller, at any scale of the
/// desktop.
void fitFirstSize(Gtk::Window& window, WindowSize wanted);

/// From now on, every window of the program that opens, its own and the toolkit's (such as a file chooser, which
/// shows at a size it remembers), is made smaller where it would reach beyond its monitor's work area, and moved
/// within it, so that each of its buttons can be reached.
void keepWindowsWithinTheScreen();

} // namespace lq
