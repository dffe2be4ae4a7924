/// Shows how far a download has come, with a button that aborts it. It belongs to the main thread.
///
/// The status stands in a line of its own above the progress, where it wraps as any text does: drawn within the bar,
/// in very large text it held the window several times as wide as a small screen, with the abort button off its edge.
/// The bar and the button stand one above the other where side by side they would be wider than the room.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

namespace lq {

/// "42% downloaded", and the texts for the two ends.
std::string downloadStatusText(double fraction);

class LQDownloadingView final : public Gtk::Box {
public:
    LQDownloadingView();

    void setProgress(double fraction);

    Gtk::Button abortBtn;

private:
    Gtk::Label statusLbl_;
    Gtk::Box progressRow_{Gtk::ORIENTATION_HORIZONTAL, 0};
    Gtk::ProgressBar progressView_;
};

} // namespace lq
