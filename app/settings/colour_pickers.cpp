#include "settings/colour_pickers.h"

#include "settings/swatch.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <gtkmm/spinbutton.h>

#include <cmath>

namespace lq {
namespace {

constexpr double fullStrength = 255;

} // namespace

CustomColourPicker::CustomColourPicker(const Colour& current, Completion whenDone)
    : SettingsSheet(LocalizedString("textSettings-colors-Custom"), "general-cancel"), current_(current),
      whenDone_(std::move(whenDone)) {
    add_button(LocalizedString("general-save"), Gtk::RESPONSE_APPLY)->grab_default();
}

void CustomColourPicker::addComparison() {
    Gtk::Button& current = swatchButton("general-current", [this] { return current_; });
    current.signal_clicked().connect([this] { startFrom(current_); });
    Gtk::Button& mixed = swatchButton("general-new", [this] { return newColour(); });
    mixed.signal_clicked().connect([this] { response(Gtk::RESPONSE_APPLY); });

    auto& both = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    both.set_homogeneous();
    both.pack_start(current);
    both.pack_start(mixed);
    addWideRow(both);
}

Gtk::Button& CustomColourPicker::swatchButton(const std::string& nameKey, std::function<Colour()> colour) {
    auto& swatch = *Gtk::make_managed<Swatch>();
    swatch.set_size_request(-1, 48);
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, controlSpacing);
    content.pack_start(*Gtk::make_managed<Gtk::Label>(LocalizedString(nameKey)));
    content.pack_start(swatch);
    auto& button = *Gtk::make_managed<Gtk::Button>();
    button.add(content);
    keepCurrent([&swatch, &button, nameKey, colour = std::move(colour)] {
        swatch.setColour(colour());
        setAccessibleName(button, LocalizedString(nameKey) + ": " + colourName(colour()));
    });
    return button;
}

void CustomColourPicker::on_response(int response) {
    // Closing takes the focus from a number field, which applies what was typed there.
    unset_focus();
    dismiss();
    if (response == Gtk::RESPONSE_APPLY)
        whenDone_(newColour());
}

LQColorPickerSpectrumVC::LQColorPickerSpectrumVC(const Colour& current, Completion whenDone)
    : CustomColourPicker(current, std::move(whenDone)), shade_(current) {
    shade_.set_size_request(300, 240);
    hue_.set_size_request(48);
    auto& surfaces = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    surfaces.pack_start(shade_);
    surfaces.pack_start(hue_, Gtk::PACK_SHRINK);
    addWideRow(surfaces);
    addComparison();
    shade_.valueChanged.connect([this] { updateData(); });
    hue_.valueChanged.connect([this] { shade_.updateColor(hue_.selectedColor()); });
}

LQColorPickerSlidersVC::LQColorPickerSlidersVC(const Colour& current, Completion whenDone)
    : CustomColourPicker(current, std::move(whenDone)) {
    startFrom(current);
    addComparison();
}

LQColorPickerSlidersVC::Component LQColorPickerSlidersVC::addComponent(const std::string& nameKey) {
    const Component component = Gtk::Adjustment::create(0, 0, fullStrength, 1, 16);
    component->signal_value_changed().connect([this] { updateData(); });

    auto& slider = *Gtk::make_managed<Gtk::Scale>(component);
    slider.set_draw_value(false);
    slider.set_round_digits(0);
    slider.set_size_request(200);
    auto& field = *Gtk::make_managed<Gtk::SpinButton>(component);
    setAccessibleName(slider, LocalizedString(nameKey));
    setAccessibleName(field, LocalizedString(nameKey));

    auto& controls = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    controls.pack_start(slider);
    controls.pack_start(field, Gtk::PACK_SHRINK);
    addRow(nameKey, controls);
    if (!get_focus())
        set_focus(field);
    return component;
}

Colour LQColorPickerSlidersVC::newColour() const {
    const auto part = [](const Component& component) { return std::round(component->get_value()) / fullStrength; };
    return {part(red_), part(green_), part(blue_)};
}

void LQColorPickerSlidersVC::startFrom(const Colour& colour) {
    red_->set_value(std::round(colour.red * fullStrength));
    green_->set_value(std::round(colour.green * fullStrength));
    blue_->set_value(std::round(colour.blue * fullStrength));
}

} // namespace lq
