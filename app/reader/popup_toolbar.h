/// A strip of buttons that offers actions on the selected text. Its owner shows it; each button closes it first, and
/// `closedByAction` then tells that a button, not Escape, closed it. Its pictures are drawn as large as a line of the
/// reader's text, within the screen, and follow a change of either while it shows.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/popover.h>

#include <functional>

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

    /// The least size of the strip, in the usual size of text.
    static int popupWidth();
    static int popupHeight();

private:
    /// Sizes the buttons' pictures to a line of the text, as far as the screen's width and height leave room.
    void fitToTheText();

    Gtk::Box strip_{Gtk::ORIENTATION_HORIZONTAL};
    bool closedByAction_ = false;
};

} // namespace lq
