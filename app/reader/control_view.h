/// The bar below the book: the position slider, and the buttons that play and move. It belongs to the main thread.
#pragma once

#include "reader/navigation_modes.h"
#include "reader/track.h"
#include "shell/widgets.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

namespace lq {

class LQReaderControlView final : public Gtk::Box {
public:
    LQReaderControlView();

    void setPlayAudioState(bool playing);
    void updateNavModesIcons(const LQNavigationModel& mode);
    /// Leaves the slider alone while the reader holds it.
    void updateTrackInfo(const TrackInfo& info);
    bool sliderIsMoved() const { return dragging_; }
    /// Lays the slider and the buttons in one row, for a window too short for two, or in two rows again.
    void setCompact(bool compact);

    Gtk::Button navigationBtn;
    Gtk::Button prevBtn;
    Gtk::Button playBtn;
    Gtk::Button nextBtn;
    Gtk::Button navModesBtn;

    /// Positions run from 0 to 1. A key or the wheel moves the slider in one go, and sends only the last of these.
    sigc::signal<void()> sliderTrackBegin;
    sigc::signal<void(double)> sliderTrackMove;
    sigc::signal<void(double)> sliderTrackEnd;

private:
    void setUpSlider();

    Gtk::Box track_{Gtk::ORIENTATION_HORIZONTAL, controlSpacing};
    Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 2 * groupSpacing};
    Gtk::Label timeLbl_;
    Gtk::Scale trackSlider_;
    Gtk::Label timeRemLbl_;
    bool playing_ = false;
    bool dragging_ = false;
    bool updating_ = false;
};

} // namespace lq
