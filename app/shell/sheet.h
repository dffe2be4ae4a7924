/// A modal window over the current screen. It belongs to the main thread, and owns itself from `present` until it has
/// closed. Escape, the window's close button and a click outside it all close it.
#pragma once

#include <gtkmm/dialog.h>

#include <memory>

namespace lq {

class Sheet : public Gtk::Dialog {
public:
    static void present(std::unique_ptr<Sheet> sheet);

    void dismiss();

protected:
    explicit Sheet(const std::string& title);

    /// Called once, however the sheet is closed.
    virtual void willDismiss() {}

    /// Fills most of the main window, as suits a list, and draws its row of buttons no larger than the window's bars,
    /// so that in the largest text they leave most of the sheet to the list.
    void useListSize();

    void on_response(int) override { dismiss(); }
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_key_press_event(GdkEventKey* event) override;

    /// A sheet that keeps nothing unsaved: a key of the window below that the sheet has no use for closes every sheet
    /// and does there what it says. Over another sheet, such as one with a text being written, the reader hears why
    /// it does nothing.
    bool closesForKeysBelow = false;

private:
    /// Ctrl+Space and Ctrl+I, which reach the window below before the control that has the focus.
    bool activateOverTheSheet(GdkEventKey& event);
    /// Any other key of the window below.
    bool activateBelow(GdkEventKey& event);

    bool dismissed_ = false;
};

} // namespace lq
