/// What floats over the screens: the progress overlay, short hints, and announcements for a screen reader. The router
/// owns it, and it belongs to the main thread.
#pragma once

#include "platform/main_thread.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>

namespace lq {

class Hud : public Gtk::Overlay {
public:
    Hud();

    /// Covers the screen until `hideProgress`. A wait that lasts is announced. With `cancel`, Escape hides it and calls
    /// `cancel`.
    void showProgress(const std::string& message, const std::string& details, std::function<void()> cancel = {});
    void hideProgress();
    /// For the window, before any widget sees the key. True when the key ended a wait.
    bool keyPressed(const GdkEventKey& event);
    bool isProgressVisible() const { return backdrop_.get_visible(); }

    /// For the eye only. The hint stays until the next key, and at least for `duration`, or for as long as its words
    /// take to read slowly, as with a magnifier, where that is longer.
    void showHint(const std::string& text, std::chrono::milliseconds duration);

    /// For the ear only: a running screen reader says the text.
    void announce(const std::string& text);

    /// For both: the hint shows what a screen reader says, word for word.
    void tell(const std::string& text, std::chrono::milliseconds duration);

protected:
    void on_size_allocate(Gtk::Allocation& allocation) override;

private:
    /// Draws the words smaller where they would not fit the window.
    void fitWords();

    Gtk::Box backdrop_;
    Gtk::Spinner spinner_;
    Gtk::Label progressText_;
    Timer progressAnnouncement_;
    std::function<void()> cancel_;

    Gtk::Label hint_;
    Timer hintEnd_;
    /// The size that the words were last fitted to.
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;

    std::unique_ptr<Gtk::Box> announcement_;
    Timer announcementEnd_;
};

} // namespace lq
