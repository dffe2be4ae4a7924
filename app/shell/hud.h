/// What floats over the screens: the progress overlay, short hints, and announcements for a screen reader. The router
/// owns it, and it belongs to the main thread.
#pragma once

#include "platform/main_thread.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <memory>

namespace lq {

class Hud : public Gtk::Overlay {
public:
    Hud();

    /// Covers the screen until `hideProgress`. A wait that lasts is announced.
    void showProgress(const std::string& message, const std::string& details);
    void hideProgress();
    bool isProgressVisible() const { return backdrop_.get_visible(); }

    /// For the eye only.
    void showHint(const std::string& text, std::chrono::milliseconds duration);

    /// For the ear only: a running screen reader says the text.
    void announce(const std::string& text);

    /// For both: the hint shows what a screen reader says, word for word.
    void tell(const std::string& text, std::chrono::milliseconds duration);

private:
    Gtk::Box backdrop_;
    Gtk::Spinner spinner_;
    Gtk::Label progressText_;
    Timer progressAnnouncement_;

    Gtk::Label hint_;
    Timer hintEnd_;

    std::unique_ptr<Gtk::Box> announcement_;
    Timer announcementEnd_;
};

} // namespace lq
