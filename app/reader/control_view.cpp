#include "reader/control_view.h"

#include "platform/screen_reader.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <atkmm/object.h>
#include <ust/navigation.h>

namespace lq {
namespace {

/// In per cent, which is how a screen reader says it.
constexpr double sliderRange = 100;
/// The width of each time, in letters, which keeps the slider still as the times change.
constexpr int timeWidth = 7;

} // namespace

LQReaderControlView::LQReaderControlView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    get_style_context()->add_class("control-bar");
    setUpSlider();
    track_.pack_start(timeLbl_, Gtk::PACK_SHRINK);
    track_.pack_start(trackSlider_);
    track_.pack_start(timeRemLbl_, Gtk::PACK_SHRINK);
    pack_start(track_, Gtk::PACK_EXPAND_WIDGET);

    buttons_.set_halign(Gtk::ALIGN_CENTER);
    for (Gtk::Button* button : {&navigationBtn, &prevBtn, &playBtn, &nextBtn, &navModesBtn}) {
        button->set_relief(button == &playBtn ? Gtk::RELIEF_NORMAL : Gtk::RELIEF_NONE);
        button->set_valign(Gtk::ALIGN_CENTER);
        button->set_focus_on_click(false);
        buttons_.add(*button);
    }
    pack_start(buttons_, Gtk::PACK_SHRINK);
    playBtn.get_style_context()->add_class("play-button");
    playBtn.get_style_context()->add_class("suggested-action");
    setIcon(navigationBtn, "view-list-bullet-symbolic", LocalizedString("reader-book_navigation"));
    setIcon(navModesBtn, "go-jump-symbolic", LocalizedString("reader-navigation_modes"));
    setPlayAudioState(false);
}

void LQReaderControlView::setUpSlider() {
    for (Gtk::Label* label : {&timeLbl_, &timeRemLbl_}) {
        label->set_width_chars(timeWidth);
        label->get_style_context()->add_class("time-label");
    }
    trackSlider_.set_range(0, sliderRange);
    trackSlider_.set_increments(5, 20);
    trackSlider_.set_draw_value(false);
    setAccessibleName(trackSlider_, LocalizedString("reader-position_slider"));
    trackSlider_.signal_button_press_event().connect_notify([this](GdkEventButton*) {
        if (!std::exchange(dragging_, true))
            sliderTrackBegin();
    });
    trackSlider_.signal_button_release_event().connect_notify([this](GdkEventButton*) {
        if (std::exchange(dragging_, false))
            sliderTrackEnd(trackSlider_.get_value() / sliderRange);
    });
    trackSlider_.signal_value_changed().connect([this] {
        if (!updating_)
            (dragging_ ? sliderTrackMove : sliderTrackEnd)(trackSlider_.get_value() / sliderRange);
    });
}

void LQReaderControlView::setCompact(bool compact) {
    set_orientation(compact ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
    set_spacing(compact ? controlSpacing : 0);
    buttons_.set_spacing(compact ? controlSpacing : 2 * groupSpacing);
    // Beside the buttons, the times take only the width of their text, which leaves the slider room.
    for (Gtk::Label* label : {&timeLbl_, &timeRemLbl_})
        label->set_width_chars(compact ? -1 : timeWidth);
}

void LQReaderControlView::setPlayAudioState(bool playing) {
    playing_ = playing;
    setIcon(playBtn, playing ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
            LocalizedString(playing ? "reader-pause_button" : "reader-play_button"));
}

void LQReaderControlView::updateNavModesIcons(const LQNavigationModel& mode) {
    const std::string icon = mode.navigationMode == nav_Time15Seconds ? "media-seek-" : "media-skip-";
    setIcon(prevBtn, icon + "backward-symbolic", LocalizedString("reader-prev_button") + ", " + mode.name);
    setIcon(nextBtn, icon + "forward-symbolic", LocalizedString("reader-next_button") + ", " + mode.name);
}

void LQReaderControlView::updateTrackInfo(const TrackInfo& info) {
    for (const auto& [label, text] : {std::pair{&timeLbl_, &info.elapsed}, {&timeRemLbl_, &info.remaining}}) {
        if (label->get_text().raw() != *text)
            label->set_text(*text);
    }
    // A screen reader would speak over the book at every change of a slider that has the focus.
    if (dragging_ || (playing_ && trackSlider_.has_focus() && ScreenReader::instance().isRunning()))
        return;
    updating_ = true;
    trackSlider_.set_value(std::round(info.sliderPosition * sliderRange * 10) / 10);
    updating_ = false;
}

} // namespace lq
