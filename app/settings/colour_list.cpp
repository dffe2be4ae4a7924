#include "settings/colour_list.h"

#include "account/data_service.h"
#include "platform/screen_reader.h"
#include "settings/colour_pickers.h"
#include "settings/swatch.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <gtkmm/image.h>

namespace lq {
namespace {

constexpr int customRow = 0;

} // namespace

LQColorPickerV::LQColorPickerV(const std::string& title, const Colour& colour,
                               std::function<void(const Colour&)> chosen)
    : SettingsSheet(title, "general-back"), palette_(LQDataService::instance().textSettingsProvider.colors),
      colour_(colour), customColour_(colour), chosen_(std::move(chosen)) {
    setAccessibleName(list_, title);
    selectWithFocus(list_);
    addWideRow(list_);
    list_.set_adjustment(verticalAdjustment());
    for (int index = 0; index < std::ssize(palette_); ++index)
        addColour(index);
    list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
        if (row->get_index() == customRow) {
            showCustomPicker();
            return;
        }
        // The field that opened the list says the colour chosen.
        choose(palette_.at(row->get_index()));
        dismiss();
    });
}

void LQColorPickerV::addColour(int index) {
    const std::string name =
        index == customRow ? LocalizedString("textSettings-colors-Custom") : colourName(palette_[index]);
    auto& swatch = *Gtk::make_managed<Swatch>();
    auto& tick = *Gtk::make_managed<Gtk::Image>("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    Gtk::Label& label = wrappingLabel(name);
    label.set_width_chars(20);
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    line.set_border_width(controlSpacing);
    line.pack_start(swatch, Gtk::PACK_SHRINK);
    line.pack_start(label);
    line.pack_end(tick, Gtk::PACK_SHRINK);
    auto& row = *Gtk::make_managed<Gtk::ListBoxRow>();
    row.add(line);
    list_.add(row);

    keepCurrent([this, index, name, &swatch, &tick, &row] {
        swatch.setColour(index == customRow ? customColour_ : palette_[index]);
        setShown(tick, isChosen(index));
        setAccessibleName(row,
                          isChosen(index) ? name + ' ' + LocalizedString("textSettings-acc_color_selected") : name);
    });
    if (isChosen(index)) {
        list_.select_row(row);
        focusWhenShown(row);
    }
}

bool LQColorPickerV::isChosen(int index) const {
    if (index == customRow)
        return std::find(palette_.begin() + 1, palette_.end(), colour_) == palette_.end();
    return palette_[index] == colour_;
}

void LQColorPickerV::showCustomPicker() {
    const auto whenDone = [this](const Colour& colour) {
        customColour_ = colour;
        choose(colour);
    };
    if (ScreenReader::instance().isRunning())
        present(std::make_unique<LQColorPickerSlidersVC>(customColour_, whenDone));
    else
        present(std::make_unique<LQColorPickerSpectrumVC>(customColour_, whenDone));
}

void LQColorPickerV::choose(const Colour& colour) {
    colour_ = colour;
    updateData();
    chosen_(colour);
}

} // namespace lq
