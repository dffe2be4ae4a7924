#include "settings/settings_sheet.h"

#include "reader/reader_module.h"
#include "shell/localization.h"
#include "shell/picker.h"
#include "shell/router.h"
#include "shell/widgets.h"

#include <gtkmm/switch.h>

namespace lq {

Gtk::Label& wrappingLabel(const std::string& text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.set_line_wrap();
    label.set_max_width_chars(30);
    label.set_xalign(0);
    return label;
}

SettingsSheet::SettingsSheet(const std::string& title, const std::string& closeKey) : Sheet(title) {
    // A setting takes effect as it is changed.
    closesForKeysBelow = true;
    form_.set_row_spacing(controlSpacing);
    form_.set_column_spacing(groupSpacing);
    form_.set_border_width(groupSpacing);

    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_overlay_scrolling(false);
    scroller_.set_propagate_natural_width();
    scroller_.set_propagate_natural_height();
    scroller_.set_max_content_height(LQRouter::instance().window().get_height() * 3 / 4);
    scroller_.add(form_);
    form_.set_focus_vadjustment(scroller_.get_vadjustment());
    get_content_area()->pack_start(scroller_);
    add_button(LocalizedString(closeKey), Gtk::RESPONSE_CLOSE);
}

void SettingsSheet::addRow(const std::string& nameKey, Gtk::Widget& control) {
    control.set_hexpand();
    control.set_valign(Gtk::ALIGN_CENTER);
    form_.attach(wrappingLabel(LocalizedString(nameKey) + ':'), 0, rowCount_);
    form_.attach(control, 1, rowCount_++);
}

void SettingsSheet::addWideRow(Gtk::Widget& widget) {
    widget.set_hexpand();
    form_.attach(widget, 0, rowCount_++, 2);
}

void SettingsSheet::addSlider(const std::string& nameKey, SliderValues values, std::function<int()> get,
                              std::function<void(int)> set) {
    auto& slider = *Gtk::make_managed<StepSlider>(LocalizedString(nameKey), std::move(values), std::move(set));
    addRow(nameKey, slider);
    keepCurrent([&slider, get = std::move(get)] { slider.setValue(get()); });
}

Gtk::Widget& SettingsSheet::addSwitch(const std::string& nameKey, std::function<bool()> get,
                                      std::function<void(bool)> set) {
    auto& control = *Gtk::make_managed<Gtk::Switch>();
    control.set_halign(Gtk::ALIGN_END);
    setAccessibleName(control, LocalizedString(nameKey));
    addRow(nameKey, control);
    keepCurrent([&control, get] { control.set_active(get()); });
    control.property_active().signal_changed().connect([&control, get, set = std::move(set)] {
        if (control.get_active() != get())
            set(control.get_active());
    });
    return control;
}

Gtk::Button& SettingsSheet::addField(const std::string& nameKey, std::function<std::string()> text,
                                     std::function<void()> choose) {
    // A long value, such as a voice's name, wraps rather than lose its end in large text.
    auto& value = *Gtk::make_managed<Gtk::Label>();
    value.set_xalign(0);
    value.set_line_wrap();
    value.set_max_width_chars(24);
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    content.pack_end(value);

    auto& field = *Gtk::make_managed<Gtk::Button>();
    field.add(content);
    field.get_accessible()->set_description(LocalizedString("textSettings-acc_list"));
    field.signal_clicked().connect(std::move(choose));
    addRow(nameKey, field);
    keepCurrent([&field, &value, nameKey, text = std::move(text)] {
        const std::string chosen = text();
        value.set_text(chosen.empty() ? LocalizedString("textSettings-choose") : chosen);
        setAccessibleName(field, LocalizedString(nameKey) + (chosen.empty() ? "" : ": " + chosen));
    });
    return field;
}

void SettingsSheet::addPicker(const std::string& nameKey, std::function<std::vector<std::string>()> texts,
                              std::function<std::string()> chosen, std::function<void(int)> pick) {
    const auto picked = [this, pick = std::move(pick)](int row) {
        pick(row);
        updateData();
    };
    addField(nameKey, chosen, [=] {
        std::vector<std::string> offered = texts();
        if (offered.empty())
            return;
        LQPickerV::showPicker({.tittle = LocalizedString(nameKey),
                               .dataSource = std::move(offered),
                               .selectedValue = chosen(),
                               .itemSelected = picked,
                               // The list would cover the page that shows the change.
                               .shouldDismissOnPick = true});
    });
}

Gtk::Button& SettingsSheet::addButton(const std::string& titleKey, std::function<void()> action) {
    Gtk::Button& button = textButton(LocalizedString(titleKey), std::move(action));
    addWideRow(button);
    return button;
}

void SettingsSheet::addButtons(std::initializer_list<Gtk::Button*> buttons) {
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    for (Gtk::Button* button : buttons)
        line.pack_start(*button);
    addWideRow(line);
}

void SettingsSheet::showLastRowWhile(std::function<bool()> condition) {
    keepCurrent([this, row = rowCount_ - 1, condition = std::move(condition)] {
        for (const int column : {0, 1})
            setShown(*form_.get_child_at(column, row), condition());
    });
}

void SettingsSheet::focusWhenShown(Gtk::Widget& widget) {
    if (!focusOnMap_.connected())
        focusOnMap_ = signal_map().connect([&widget] { widget.grab_focus(); });
}

void SettingsSheet::keepCurrent(std::function<void()> show) {
    updates_.emplace_back(std::move(show))();
}

void SettingsSheet::updateData() {
    for (const auto& show : updates_)
        show();
}

void SettingsSheet::stopSamplesOnLeaving() {
    const auto stop = [] { LQReaderModule::instance().speech.testStopDeviceTTS(); };
    signal_set_focus().connect(sigc::hide(stop));
    signal_hide().connect(stop);
}

} // namespace lq
