/// The two ways to mix a custom colour: by eye from the spectrum, or by number with sliders. Both show the current
/// colour beside the new one, and report the new one only when the reader saves.
#pragma once

#include "settings/colour_spectrum.h"
#include "settings/settings_sheet.h"

#include <gtkmm/adjustment.h>

namespace lq {

class CustomColourPicker : public SettingsSheet {
public:
    using Completion = std::function<void(const Colour&)>;

protected:
    CustomColourPicker(const Colour& current, Completion whenDone);

    virtual Colour newColour() const = 0;
    virtual void startFrom(const Colour& colour) = 0;
    /// Pressing the current colour starts again from it, and pressing the new one saves.
    void addComparison();

private:
    Gtk::Button& swatchButton(const std::string& nameKey, std::function<Colour()> colour);
    void on_response(int response) override;

    const Colour current_;
    Completion whenDone_;
};

class LQColorPickerSpectrumVC final : public CustomColourPicker {
public:
    LQColorPickerSpectrumVC(const Colour& current, Completion whenDone);

private:
    Colour newColour() const override { return shade_.selectedColor(); }
    void startFrom(const Colour& colour) override { shade_.updateColor(colour); }

    LQColorPickerValueControl shade_;
    LQColorPickerHueControl hue_;
};

class LQColorPickerSlidersVC final : public CustomColourPicker {
public:
    LQColorPickerSlidersVC(const Colour& current, Completion whenDone);

private:
    using Component = Glib::RefPtr<Gtk::Adjustment>;

    Colour newColour() const override;
    void startFrom(const Colour& colour) override;
    Component addComponent(const std::string& nameKey);

    const Component red_ = addComponent("textSettings-colors-Red");
    const Component green_ = addComponent("textSettings-colors-Green");
    const Component blue_ = addComponent("textSettings-colors-Blue");
};

} // namespace lq
