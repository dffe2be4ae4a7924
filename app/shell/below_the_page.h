/// Keeps a sheet whose changes show on the page, such as the text settings, from hiding the page: the sheet stands over
/// the lower half of the main window at most, and the screen below hears where it stands, so that it can give the page
/// the rest and keep what is being read in sight. Owned by the sheet, on the main thread.
#pragma once

#include "platform/main_thread.h"

#include <gtkmm/window.h>

namespace lq {

/// Sets a shown sheet in the middle of the main window, whatever window it stands over: a list opened from a sheet
/// below the page, centred on that, reached past the main window's foot and the screen's. One larger than the main
/// window is kept within the screen.
void placeOverTheMainWindow(Gtk::Window& sheet);

class BelowThePage {
public:
    /// Before `sheet` is shown. Until it hides, `notifications().pageCovered` follows where it stands.
    explicit BelowThePage(Gtk::Window& sheet);
    ~BelowThePage();
    BelowThePage(const BelowThePage&) = delete;
    BelowThePage& operator=(const BelowThePage&) = delete;

    /// The height that the sheet, without its frame, may take: half the main window's, less the frame. What the sheet
    /// holds is to fit it, scrolling within, however large its text: the page keeps the rest.
    int mostHeight();

private:
    /// Makes the sheet, frame and all, no taller than half the main window, and sets it on its bottom edge.
    void place();
    void tellWhereItStands();
    void uncover();

    Gtk::Window& sheet_;
    Timer settle_;
    sigc::connection windowChanges_;
    bool covers_ = false;
};

} // namespace lq
