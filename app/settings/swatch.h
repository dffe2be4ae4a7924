/// A patch of one colour, framed in the text colour so that it stands out from any background.
#pragma once

#include "reader/colour.h"

#include <gtkmm/drawingarea.h>

namespace lq {

class Swatch final : public Gtk::DrawingArea {
public:
    explicit Swatch(const Colour& colour = {});

    void setColour(const Colour& colour);

private:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& canvas) override;

    Colour colour_;
};

/// The palette's name for the colour, or else the name of the palette's colour that looks nearest to it.
std::string colourName(const Colour& colour);

} // namespace lq
