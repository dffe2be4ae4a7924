/// The search field of a library's screens, with the way to the advanced search and the filter that is in force. It
/// belongs to the main thread.
#pragma once

#include "library/records.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>

namespace lq {

class LibrarySearchBar final : public Gtk::Box {
public:
    explicit LibrarySearchBar(std::string libraryId);

    /// Shows the field if the category can be searched, and the advanced search if it has filters. Null hides both.
    void offer(const Category* category, bool searchable);
    void setText(const std::string& text) { field_.set_text(text); }

    /// For the engine. Empty where the category has no filters.
    std::string filterText() const;

    sigc::signal<void(const std::string&)> searchAsked;
    sigc::signal<void()> filterChanged;

private:
    void advancedSearchButtonClicked();
    void showAdvanceSearchText();

    std::string libraryId_;
    std::optional<Category> filtered_;
    Gtk::SearchEntry field_;
    Gtk::Label filterLabel_;
    Gtk::Button& advancedSearchButton_;
};

} // namespace lq
