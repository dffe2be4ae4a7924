/// A strip of buttons that offers actions on the selected text. Its owner shows it; each button closes it first, and
/// `closedByAction` then tells that a button, not Escape, closed it. Its pictures are drawn as large as a line of the
/// reader's text, within its window and the screen, and follow a change of the text or the screen while it shows.
/// Pointed at the line of the text that it acts on, it stands next to that line, with the room of the window above or
/// below it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/popover.h>

#include <functional>
#include <optional>

namespace lq {

class LQPopupToolbar final : public Gtk::Popover {
public:
    struct Actions {
        std::function<void()> createNote;
        /// Edit has none of its own: it only closes the strip, as `nothing` does.
        std::function<void()> nothing;
        std::function<void()> addPronunciation;
        std::function<void()> lookUpWord;
    };

    LQPopupToolbar(Gtk::Widget& relativeTo, Actions actions);

    bool closedByAction() const { return closedByAction_; }

    /// Points the strip at a place of the widget that it is shown for, such as a line of its text, and fits it to the
    /// room beside that place. A place that lies outside the widget, or none, points it at the whole widget.
    void pointAt(const std::optional<Gdk::Rectangle>& place);

    /// The least size of the strip, in the usual size of text.
    static int popupWidth();
    static int popupHeight();

private:
    /// Sizes the buttons' pictures to a line of the text, as far as the window's and the screen's width and the room
    /// above or below the place pointed at leave room.
    void fitToTheText();

    Gtk::Box strip_{Gtk::ORIENTATION_HORIZONTAL};
    bool closedByAction_ = false;
};

} // namespace lq
