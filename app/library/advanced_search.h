/// The sheet in which the reader narrows a library's searches, with one choice for each of a category's filters.
#pragma once

#include "library/search_filter.h"
#include "shell/sheet.h"
#include "shell/text_list.h"

namespace lq {

class LQAdvancedSearchVC final : public Sheet {
public:
    /// `onChange` follows a save that has changed the filter.
    LQAdvancedSearchVC(const std::string& libraryId, const Category& category, sigc::slot<void()> onChange);

private:
    void on_response(int response) override;
    /// Every filter goes back to no choice, which is stored only when the reader saves.
    void clear();
    void showChoices();
    void chooseItem(const AdvancedFilter& group);

    SearchFilter filter_;
    std::vector<AdvancedFilter> groups_;
    FilterChoices selectedValues_;
    sigc::slot<void()> onChange_;
    TextList searchTable_;
};

} // namespace lq
