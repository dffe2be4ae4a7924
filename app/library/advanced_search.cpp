#include "library/advanced_search.h"

#include "shell/localization.h"
#include "shell/picker.h"
#include "shell/router.h"

namespace lq {
namespace {

std::string noChoice() {
    return LocalizedString("bookAction-bookAction-none");
}

std::string choiceFor(const AdvancedFilter& group, const FilterChoices& choices) {
    const auto choice = choices.find(group.label);
    return choice == choices.end() ? noChoice() : choice->second;
}

} // namespace

LQAdvancedSearchVC::LQAdvancedSearchVC(const std::string& libraryId, const Category& category,
                                       sigc::slot<void()> onChange)
    : Sheet(LocalizedString("library-searchFilter-title")), filter_(libraryId), groups_(getAdvancedFilters(category)),
      selectedValues_(filter_.choices()), onChange_(std::move(onChange)), searchTable_(get_title()) {
    searchTable_.set_shadow_type(Gtk::SHADOW_IN);
    searchTable_.rowChosen.connect([this](std::size_t row) { chooseItem(groups_.at(row)); });
    get_content_area()->pack_start(searchTable_);
    add_button(LocalizedString("reader-acc_search_text_clear_btn"), Gtk::RESPONSE_REJECT);
    add_button(LocalizedString("general-cancel"), Gtk::RESPONSE_CANCEL);
    add_button(LocalizedString("general-save"), Gtk::RESPONSE_APPLY);
    useListSize();
    showChoices();
    searchTable_.focusRows();
}

void LQAdvancedSearchVC::on_response(int response) {
    if (response == Gtk::RESPONSE_REJECT)
        return clear();
    dismiss();
    if (response == Gtk::RESPONSE_APPLY && filter_.save(groups_, selectedValues_))
        onChange_();
}

void LQAdvancedSearchVC::clear() {
    selectedValues_.clear();
    showChoices();
    // The button stays as it was, and the rows change out of the reader's hearing: what it did is said, and the reader
    // starts again from the first filter, which is then heard with its new choice.
    LQRouter::instance().hud().announce(LocalizedString("library-searchFilter-cleared"));
    searchTable_.setCursor(0);
    searchTable_.focusRows();
}

void LQAdvancedSearchVC::showChoices() {
    std::vector<TextList::Row> rows;
    for (const AdvancedFilter& group : groups_)
        rows.push_back({group.label, choiceFor(group, selectedValues_)});
    searchTable_.setRows(std::move(rows));
}

void LQAdvancedSearchVC::chooseItem(const AdvancedFilter& group) {
    PickerChoices choices{.tittle = group.label, .dataSource = {noChoice()}, .shouldDismissOnPick = true};
    for (const auto& [label, code] : group.items)
        choices.dataSource.push_back(label);
    const std::string chosen = choiceFor(group, selectedValues_);
    choices.selectedValue = group.items.find(chosen) ? chosen : noChoice();
    choices.itemSelected = [this, &group](int row) {
        if (row == 0)
            selectedValues_.erase(group.label);
        else
            selectedValues_[group.label] = group.items.at(row - 1).first;
        showChoices();
    };
    LQPickerV::showPicker(std::move(choices));
}

} // namespace lq
