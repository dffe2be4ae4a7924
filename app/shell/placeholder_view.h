/// What a list shows in its place while it is empty. It belongs to the main thread.
#pragma once

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "shell/focus_in_sight.h"
#include "shell/widgets.h"

namespace lq {

/// In large text its explanation scrolls, rather than make the window taller than the screen.
class LQPlaceHolderView final : public Gtk::ScrolledWindow {
public:
    LQPlaceHolderView();
    ~LQPlaceHolderView() override;
    LQPlaceHolderView(const LQPlaceHolderView&) = delete;
    LQPlaceHolderView& operator=(const LQPlaceHolderView&) = delete;

    void setTitle(const std::string& title, const std::string& iconName, const std::string& extraInfo);
    /// Offers the way out of the empty state.
    void addAction(const std::string& title, std::function<void()> action);

    /// Puts the focus where a screen reader will say all of it.
    void focus();
    /// Shows itself in place of the list while `empty`, and the list in its place otherwise. The one that goes gives
    /// the focus that it holds to the one that comes before it is hidden (`focusList` puts it in the list): a window
    /// left without a focus for a moment is said again by a screen reader, with all that is around the focus.
    void standInFor(Gtk::Widget& list, bool empty, const std::function<void()>& focusList);
    /// Whether what comes in place of the list, or of this, may take the focus: the focus is in one of them, or nowhere
    /// in the window. A list that a fetch fills while the reader is in another part of the window leaves them there.
    bool mayTakeTheFocusFrom(const Gtk::Widget& list) const;

private:
    /// Draws the title as large as lets it stand whole in the view, above the way out, with its words whole, and the
    /// explanation with its words whole.
    void fitTexts();

    Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, groupSpacing};
    Gtk::Image image_;
    Gtk::Label title_;
    Gtk::Label extraInfo_;
    Gtk::Button action_;
    /// The title is fitted to the view after the focus came to it, and the picture above it may go: the view follows
    /// the focus as the column is laid out again, where the toolkit's own following looked only as the focus came.
    FocusInSight sight_;
    sigc::connection fitting_;
};

} // namespace lq
