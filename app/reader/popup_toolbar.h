/// A strip of buttons that offers actions on the selected text. Its owner shows it; each button closes it first, and
/// `closedByAction` then tells that a button, not Escape, closed it.
#pragma once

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

    static int popupWidth();
    static int popupHeight();

private:
    bool closedByAction_ = false;
};

} // namespace lq
