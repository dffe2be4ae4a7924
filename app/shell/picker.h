/// A list to choose from, in a sheet. It belongs to the main thread.
#pragma once

#include "shell/sheet.h"

#include <gtkmm/listbox.h>

#include <functional>
#include <optional>

namespace lq {

struct PickerChoices {
    std::string tittle;
    std::vector<std::string> dataSource;
    /// Makes this a list of voices: these downloaded ones come first, and a pick sets the audio settings' voice type.
    std::optional<std::vector<std::string>> purchasedVoices;
    /// The text that is marked as chosen.
    std::string selectedValue;
    /// Gets the picked row, counted within its own list.
    std::function<void(int row)> itemSelected;
    bool shouldDismissOnPick = false;
};

class LQPickerV final : public Sheet {
public:
    static void showPicker(PickerChoices choices) { present(std::make_unique<LQPickerV>(std::move(choices))); }

    explicit LQPickerV(PickerChoices choices);

private:
    void addRow(const std::string& text);
    void addHeader(int row, const std::string& text);
    void markSelection();
    void pick(int row);
    int purchasedCount() const {
        return choices_.purchasedVoices ? static_cast<int>(choices_.purchasedVoices->size()) : 0;
    }

    struct Row {
        std::string text;
        Gtk::ListBoxRow* widget;
        Gtk::Widget* mark;
    };

    PickerChoices choices_;
    Gtk::ListBox list_;
    std::vector<Row> rows_;
};

} // namespace lq
