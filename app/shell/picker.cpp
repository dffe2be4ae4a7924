#include "shell/picker.h"

#include "account/data_service.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace lq {

LQPickerV::LQPickerV(PickerChoices choices) : Sheet(choices.tittle), choices_(std::move(choices)) {
    closesForKeysBelow = true;
    for (const std::string& text : choices_.purchasedVoices.value_or(std::vector<std::string>()))
        addRow(text);
    for (const std::string& text : choices_.dataSource)
        addRow(text);
    if (purchasedCount() > 0) {
        addHeader(0, "Premium");
        addHeader(purchasedCount(), LocalizedString("audioSettings-section_free"));
    }
    setAccessibleName(list_, choices_.tittle);
    selectWithFocus(list_);
    list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) { pick(row->get_index()); });
    markSelection();

    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller.set_shadow_type(Gtk::SHADOW_IN);
    scroller.add(list_);
    list_.set_adjustment(scroller.get_vadjustment());
    get_content_area()->pack_start(scroller);
    add_button(LocalizedString("general-back"), Gtk::RESPONSE_CLOSE);
    useListSize();
    if (const auto chosen = std::ranges::find(rows_, choices_.selectedValue, &Row::text); chosen != rows_.end()) {
        list_.select_row(*chosen->widget);
        set_focus(*chosen->widget);
    }
}

void LQPickerV::addRow(const std::string& text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text, Gtk::ALIGN_START);
    label.set_line_wrap();
    auto& mark = *Gtk::make_managed<Gtk::Image>("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    line.set_border_width(controlSpacing);
    line.pack_start(label);
    line.pack_end(mark, Gtk::PACK_SHRINK);
    auto& row = *Gtk::make_managed<Gtk::ListBoxRow>();
    row.add(line);
    list_.add(row);
    rows_.push_back({text, &row, &mark});
}

void LQPickerV::addHeader(int row, const std::string& text) {
    if (row >= std::ssize(rows_))
        return;
    auto& header = *Gtk::make_managed<Gtk::Label>(text, Gtk::ALIGN_START);
    header.get_style_context()->add_class("screen-title");
    list_.set_header_func([](Gtk::ListBoxRow*, Gtk::ListBoxRow*) {});
    rows_[row].widget->set_header(header);
}

void LQPickerV::markSelection() {
    for (const Row& row : rows_) {
        const bool selected = row.text == choices_.selectedValue;
        setShown(*row.mark, selected);
        setAccessibleName(*row.widget,
                          selected ? row.text + ' ' + LocalizedString("appSettings-acc_selected") : row.text);
    }
}

void LQPickerV::pick(int row) {
    const bool purchased = row < purchasedCount();
    if (choices_.purchasedVoices)
        LQDataService::instance().getAudioSettings().voiceType = purchased ? "paid" : "free";
    choices_.selectedValue = rows_.at(row).text;
    markSelection();
    if (choices_.shouldDismissOnPick)
        dismiss();
    else
        announcePicked(*rows_.at(row).widget);
    if (choices_.itemSelected)
        choices_.itemSelected(purchased ? row : row - purchasedCount());
}

} // namespace lq
