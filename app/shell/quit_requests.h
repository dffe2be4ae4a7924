/// The ways of asking for a quit that the main window's menu cannot hear: the menu's keys pressed in another window of
/// the program, such as an alert or a sheet, and the main window's close while another window holds the input, which
/// GTK would drop. It belongs to the main thread.
#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace lq::quitRequests {

/// From now on, each of these calls `quit`. `keys` are named as a menu names them, such as "<Control>q".
void listen(Gtk::Window& main, const std::vector<std::string>& keys, std::function<void()> quit);

} // namespace lq::quitRequests
