/// Shows how far a download has come, with a button that aborts it. It belongs to the main thread.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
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
    Gtk::ProgressBar progressView_;
};

} // namespace lq
