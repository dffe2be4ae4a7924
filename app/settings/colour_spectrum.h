/// The two surfaces of the spectrum picker, which follow the pointer and the arrow keys. They belong to the main
/// thread.
#pragma once

#include "reader/colour.h"

#include <gtkmm/drawingarea.h>

namespace lq {

/// From red at 0 through magenta, blue, cyan, green and yellow to red again at 1.
Colour hueAt(double down);
/// From black at the left to `base` at the right, fading to white towards the bottom. Both places run from 0 to 1.
Colour shadeAt(const Colour& base, double across, double down);

class SpectrumSurface : public Gtk::DrawingArea {
public:
    sigc::signal<void()> valueChanged;

protected:
    SpectrumSurface(const std::string& nameKey, double across, double down);

    /// The point is kept within the surface.
    void moveTo(double across, double down);
    /// Outlines the present path as the selection mark, and shows the focus.
    void drawMark(const Cairo::RefPtr<Cairo::Context>& canvas);

    double across_;
    double down_;

private:
    bool on_button_press_event(GdkEventButton* event) override { return touch(event->x, event->y); }
    bool on_motion_notify_event(GdkEventMotion* event) override { return touch(event->x, event->y); }
    bool on_key_press_event(GdkEventKey* event) override;
    bool touch(double x, double y);
};

class LQColorPickerHueControl final : public SpectrumSurface {
public:
    LQColorPickerHueControl() : SpectrumSurface("textSettings-colors-hue", 0.5, 0.5) {}

    Colour selectedColor() const { return hueAt(down_); }

private:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) override;
};

class LQColorPickerValueControl final : public SpectrumSurface {
public:
    /// The selection begins at the base colour itself.
    explicit LQColorPickerValueControl(const Colour& base)
        : SpectrumSurface("textSettings-colors-shade", 1, 0), base_(base) {}

    Colour selectedColor() const { return shadeAt(base_, across_, down_); }
    /// The selection keeps its place.
    void updateColor(const Colour& base);

private:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) override;

    Colour base_;
};

} // namespace lq
