/// What the reader has chosen in a library's advanced search. It is kept for each reader and library, and belongs to
/// the main thread.
#pragma once

#include "account/user_storage.h"
#include "library/categories.h"

#include <map>

namespace lq {

/// The chosen item's label under its group's label.
using FilterChoices = std::map<std::string, std::string>;

class SearchFilter {
public:
    explicit SearchFilter(std::string libraryId, LQUserStorage& storage = LQUserStorage::instance())
        : libraryId_(std::move(libraryId)), storage_(storage) {}

    FilterChoices choices() const;
    /// For the engine, such as "lang=en&fmt=t".
    std::string filterText() const;
    /// For the reader. Like the filter text, it is empty when nothing is chosen.
    std::string displayText() const;

    /// True when the filter text has changed.
    bool save(const std::vector<AdvancedFilter>& groups, const FilterChoices& choices);

private:
    std::string key(const std::string& part) const { return "LIBRARY_ADVANCE_SEARCH_" + part + '_' + libraryId_; }

    std::string libraryId_;
    LQUserStorage& storage_;
};

} // namespace lq
