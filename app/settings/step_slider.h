/// A slider that stops only at the values of a list, evenly spaced, with the present value written beside it. A screen
/// reader is told the value, not its place in the list. It belongs to the main thread.
#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <functional>
#include <vector>

namespace lq {

/// From `first` to `last`, both included.
std::vector<int> steps(int first, int last, int step);

struct SliderValues {
    /// Ascending, and at least two.
    std::vector<int> values;
    std::string unit;
    /// What is shown and spoken is the value times this.
    double factor = 1;
};

/// The sliding part of a StepSlider.
class StepScale final : public Glib::ExtraClassInit, public Gtk::Scale {
public:
    explicit StepScale(SliderValues values);

    int value() const;
    /// Goes to the listed value that is nearest.
    void moveTo(double value);
    std::string text() const;

    const SliderValues range;
};

class StepSlider final : public Gtk::Box {
public:
    /// `moved` is called for what the reader does, not for `setValue`.
    StepSlider(const std::string& name, SliderValues values, std::function<void(int)> moved);

    void setValue(int value);

    /// Below the track, the value is drawn no larger than leaves the slider, track and value, within `height`: in
    /// very large text it would be taller than the view that the slider stands in. None, at 0.
    void fitWithinHeight(int height);
    /// Below the track: the height of the track with the gap below it, and of the value's text at the slider's own
    /// size.
    int trackHeight() const;
    int valueHeight();

private:
    /// Below the track, as in very large text on a small screen, the value is drawn no larger than fits `width` on one
    /// line: a value wider than the sheet, wrapped, had its last letters below the sheet's view.
    void fitValueTo(int width);

    StepScale scale_;
    Gtk::Label valueLabel_;
    int mostHeight_ = 0;
    sigc::connection moved_;
};

} // namespace lq
