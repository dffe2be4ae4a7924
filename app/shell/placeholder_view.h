/// What a list shows in its place while it is empty. It belongs to the main thread.
#pragma once

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "shell/widgets.h"

namespace lq {

/// In large text its explanation scrolls, rather than make the window taller than the screen.
class LQPlaceHolderView final : public Gtk::ScrolledWindow {
public:
    LQPlaceHolderView();

    void setTitle(const std::string& title, const std::string& iconName, const std::string& extraInfo);
    /// Offers the way out of the empty state.
    void addAction(const std::string& title, std::function<void()> action);

    /// Puts the focus where a screen reader will say all of it.
    void focus();

private:
    Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, groupSpacing};
    Gtk::Image image_;
    Gtk::Label title_;
    Gtk::Label extraInfo_;
    Gtk::Button action_;
};

} // namespace lq
