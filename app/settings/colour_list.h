/// The palette as a list, whose first row leads to a custom colour. It stays open after a choice, so that several
/// colours can be tried on the page.
#pragma once

#include "reader/colour.h"
#include "settings/settings_sheet.h"

#include <gtkmm/listbox.h>

namespace lq {

class LQColorPickerV final : public SettingsSheet {
public:
    LQColorPickerV(const std::string& title, const Colour& colour, std::function<void(const Colour&)> chosen);

private:
    void addColour(int index);
    bool isChosen(int index) const;
    void showCustomPicker();
    void choose(const Colour& colour);

    const std::vector<Colour>& palette_;
    Colour colour_;
    Colour customColour_;
    std::function<void(const Colour&)> chosen_;
    Gtk::ListBox list_;
};

} // namespace lq
