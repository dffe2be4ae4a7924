#include "settings/swatch.h"

#include "account/data_service.h"

#include <gdkmm/general.h>

namespace lq {

Swatch::Swatch(const Colour& colour) : colour_(colour) {
    set_size_request(44, 22);
}

void Swatch::setColour(const Colour& colour) {
    colour_ = colour;
    queue_draw();
}

bool Swatch::on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) {
    constexpr int border = 2;
    Gdk::Cairo::set_source_rgba(canvas, get_style_context()->get_color(get_state_flags()));
    canvas->paint();
    canvas->set_source_rgb(colour_.red, colour_.green, colour_.blue);
    canvas->rectangle(border, border, get_allocated_width() - 2 * border, get_allocated_height() - 2 * border);
    canvas->fill();
    return true;
}

std::string colourName(const Colour& colour) {
    return LQDataService::instance().textSettingsProvider.nearestNameForColor(colour);
}

} // namespace lq
