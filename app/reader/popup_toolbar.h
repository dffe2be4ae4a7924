/// A strip of buttons that offers actions on the selected text. Its owner shows it; each button closes it first.
#pragma once

#include <gtkmm/popover.h>

#include <functional>

namespace lq {

class LQPopupToolbar final : public Gtk::Popover {
public:
    struct Actions {
        std::function<void()> createNote;
        std::function<void()> addPronunciation;
        std::function<void()> lookUpWord;
    };

    LQPopupToolbar(Gtk::Widget& relativeTo, Actions actions);

    static int popupWidth();
    static int popupHeight();
};

} // namespace lq
