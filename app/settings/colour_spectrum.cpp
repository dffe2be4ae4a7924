#include "settings/colour_spectrum.h"

#include "shell/localization.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lq {
namespace {

constexpr Colour black{0, 0, 0};
constexpr Colour white{1, 1, 1};
constexpr Colour hues[] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
constexpr int lastHue = std::size(hues) - 1;

Colour mix(const Colour& from, const Colour& to, double part) {
    return {std::lerp(from.red, to.red, part), std::lerp(from.green, to.green, part),
            std::lerp(from.blue, to.blue, part)};
}

/// As the settings can store it.
Colour rounded(const Colour& colour) {
    const auto byte = [](double component) { return static_cast<int>(std::lround(component * 255)); };
    return Colour::fromRgb(byte(colour.red) << 16 | byte(colour.green) << 8 | byte(colour.blue));
}

void paintGradient(const Cairo::RefPtr<Cairo::Context>& canvas, double toX, double toY,
                   const std::vector<Colour>& stops) {
    const auto gradient = Cairo::LinearGradient::create(0, 0, toX, toY);
    for (std::size_t index = 0; index < stops.size(); ++index) {
        const Colour& stop = stops[index];
        gradient->add_color_stop_rgba(index / (stops.size() - 1.0), stop.red, stop.green, stop.blue, stop.alpha);
    }
    canvas->set_source(gradient);
    canvas->paint();
}

} // namespace

Colour hueAt(double down) {
    const int before = std::min(static_cast<int>(down * lastHue), lastHue - 1);
    return rounded(mix(hues[before], hues[before + 1], down * lastHue - before));
}

Colour shadeAt(const Colour& base, double across, double down) {
    return rounded(mix(mix(black, base, across), white, down));
}

SpectrumSurface::SpectrumSurface(const std::string& nameKey, double across, double down)
    : across_(across), down_(down) {
    set_can_focus();
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON1_MOTION_MASK);
    setAccessibleName(*this, LocalizedString(nameKey));
}

void SpectrumSurface::moveTo(double across, double down) {
    across_ = std::clamp(across, 0.0, 1.0);
    down_ = std::clamp(down, 0.0, 1.0);
    queue_draw();
    valueChanged();
}

bool SpectrumSurface::touch(double x, double y) {
    grab_focus();
    moveTo(x / (get_allocated_width() - 1), y / (get_allocated_height() - 1));
    return true;
}

bool SpectrumSurface::on_key_press_event(GdkEventKey* event) {
    constexpr double step = 1.0 / 48;
    const int right = (event->keyval == GDK_KEY_Right) - (event->keyval == GDK_KEY_Left);
    const int down = (event->keyval == GDK_KEY_Down) - (event->keyval == GDK_KEY_Up);
    if (right == 0 && down == 0)
        return Gtk::DrawingArea::on_key_press_event(event);
    moveTo(across_ + right * step, down_ + down * step);
    return true;
}

void SpectrumSurface::drawMark(const Cairo::RefPtr<Cairo::Context>& canvas) {
    constexpr double markWidth = 8;
    if (has_visible_focus())
        canvas->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    // White on black, which shows on every colour.
    canvas->set_source_rgb(0, 0, 0);
    canvas->set_line_width(markWidth);
    canvas->stroke_preserve();
    canvas->set_source_rgb(1, 1, 1);
    canvas->set_line_width(markWidth / 2);
    canvas->stroke();
}

bool LQColorPickerHueControl::on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) {
    constexpr double bandHeight = 15;
    paintGradient(canvas, 0, get_allocated_height(), {std::begin(hues), std::end(hues)});
    canvas->rectangle(0, down_ * get_allocated_height() - bandHeight / 2, get_allocated_width(), bandHeight);
    drawMark(canvas);
    return true;
}

void LQColorPickerValueControl::updateColor(const Colour& base) {
    base_ = base;
    moveTo(across_, down_);
}

bool LQColorPickerValueControl::on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) {
    constexpr double ringDiameter = 25;
    paintGradient(canvas, get_allocated_width(), 0, {black, base_});
    paintGradient(canvas, 0, get_allocated_height(), {{1, 1, 1, 0}, white});
    canvas->arc(across_ * get_allocated_width(), down_ * get_allocated_height(), ringDiameter / 2, 0,
                2 * std::numbers::pi);
    drawMark(canvas);
    return true;
}

} // namespace lq
