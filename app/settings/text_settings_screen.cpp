#include "settings/text_settings_screen.h"

#include "reader/reader_module.h"
#include "settings/colour_list.h"
#include "settings/swatch.h"
#include "shell/localization.h"

#include <datasync/reader_settings.h>
#include <gtkmm/separator.h>
#include <ust/meta.h>

namespace lq {

using Model = LQTextSettingsViewModel;

LQTextSettingsVC::LQTextSettingsVC()
    : SettingsSheet(LocalizedString("textSettings-text_settings")),
      viewModel_(LQReaderModule::instance().settings, ust_reader_meta_getBookType()) {
    keepNoHigherThan([this] { return besidePage_.mostHeight(); });
    for (const NumberSetting* setting : {&Model::textSize, &Model::margins, &Model::lineSpacing, &Model::letterSpacing})
        addNumberRow(*setting);
    if (viewModel_.offersAltText())
        addSwitch("textSettings-show_alt_text", datasync_lq_settings_getShowAltText,
                  [this](bool on) { viewModel_.setShowAltText(on); });
    addSwitch("textSettings-scroll_type", Model::scrollCenter, [this](bool on) { viewModel_.setScrollCenter(on); });
    addListRows();
    addWideRow(*Gtk::make_managed<Gtk::Separator>());
    for (const ColourRow& row : viewModel_.colourRows())
        addColourRow(row);
    addButton("textSettings-reset_to_default", [this] {
        viewModel_.resetToDefault();
        updateData();
    });
}

void LQTextSettingsVC::addNumberRow(const NumberSetting& setting) {
    addSlider(setting.nameKey, {setting.values(), LocalizedString(setting.unitKey)}, setting.get,
              [this, &setting](int value) {
                  viewModel_.setNumber(setting, value);
                  if (setting.get() != value)
                      updateData();
              });
}

void LQTextSettingsVC::addListRows() {
    if (viewModel_.offersFocusLines()) {
        addPicker(
            "textSettings-show_lines", Model::focusLinesPrompts,
            [] { return Model::focusLinesPrompts().at(Model::focusLinesIndex()); },
            [this](int row) { viewModel_.setFocusLines(row); });
    }
    addPicker(
        "textSettings-font", Model::fontNames, [] { return Model::fontNames().at(Model::fontIndex()); },
        [this](int row) { viewModel_.setFont(row); });

    const auto themes = [] { return LQDataService::instance().textSettingsProvider.themes; };
    addPicker("textSettings-theme", themes, Model::themeInUse, [this](int row) { viewModel_.setTheme(row); });
}

void LQTextSettingsVC::addColourRow(const ColourRow& row) {
    const auto stored = [row] { return Colour::fromRgb(row.get()); };
    const auto chosen = [this, row](const Colour& colour) {
        viewModel_.setColour(row, colour);
        updateData();
    };
    Gtk::Button& field = addField(
        row.nameKey, [stored] { return colourName(stored()); },
        [=] { present(std::make_unique<LQColorPickerV>(LocalizedString(row.nameKey), stored(), chosen)); });
    auto& swatch = *Gtk::make_managed<Swatch>();
    static_cast<Gtk::Box*>(field.get_child())->pack_start(swatch, Gtk::PACK_SHRINK);
    keepCurrent([&swatch, stored] { swatch.setColour(stored()); });
}

} // namespace lq
