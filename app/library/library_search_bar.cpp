#include "library/library_search_bar.h"

#include "library/advanced_search.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <atkmm/object.h>

namespace lq {

LibrarySearchBar::LibrarySearchBar(std::string libraryId)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, groupSpacing), libraryId_(std::move(libraryId)),
      advancedSearchButton_(
          textButton(LocalizedString("library-searchFilter-title"), [this] { advancedSearchButtonClicked(); })) {
    get_style_context()->add_class("control-bar");
    field_.set_placeholder_text(LocalizedString("library-search"));
    setAccessibleName(field_, field_.get_placeholder_text());
    field_.signal_activate().connect([this] { searchAsked(field_.get_text()); });
    filterLabel_.set_ellipsize(Pango::ELLIPSIZE_END);
    pack_start(field_);
    pack_end(advancedSearchButton_, Gtk::PACK_SHRINK);
    pack_end(filterLabel_, Gtk::PACK_SHRINK);
    signal_map().connect([this] { showAdvanceSearchText(); });
    offer(nullptr, false);
}

void LibrarySearchBar::offer(const Category* category, bool searchable) {
    const bool hasFilters = category && category->renderInfo.find("advFilterCount");
    filtered_ = hasFilters ? std::optional(*category) : std::nullopt;
    setShown(field_, searchable);
    setShown(advancedSearchButton_, hasFilters);
    setShown(*this, searchable || hasFilters);
    showAdvanceSearchText();
}

std::string LibrarySearchBar::filterText() const {
    return filtered_ ? SearchFilter(libraryId_).filterText() : "";
}

void LibrarySearchBar::advancedSearchButtonClicked() {
    const auto onChange = [this] {
        showAdvanceSearchText();
        filterChanged();
    };
    Sheet::present(std::make_unique<LQAdvancedSearchVC>(libraryId_, *filtered_, sigc::track_obj(onChange, *this)));
}

void LibrarySearchBar::showAdvanceSearchText() {
    const std::string text = filtered_ ? SearchFilter(libraryId_).displayText() : "";
    filterLabel_.set_text(text);
    setShown(filterLabel_, !text.empty());
    advancedSearchButton_.get_accessible()->set_description(text);
}

} // namespace lq
