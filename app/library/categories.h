/// The rules of a library's category tree, which its render information steers. Any thread may ask.
#pragma once

#include "library/records.h"

namespace lq {

using Categories = std::vector<Category>;

/// Without a menu id it leads back through the tree, and with one to that dynamic menu.
Category createBackCategoryWithID(const std::string* menuId);

/// The children that are listed, which leaves out the default search category.
Categories getCategoriesForRootNode(const Category& node);
/// The same after a back entry; nothing for a node without children.
Categories getCategoriesForNode(const Category& node);
/// The same after an entry that leads to the menu's parent.
Categories getDynamicCategoriesForNode(const Category& node);

/// Whether a library with this root opens in the category browser, rather than straight in its books.
bool isBrowseState(const Category& root);
/// Whether the root has just one category to list and one to search.
bool isSearchBrowseMerge(const Category& root);
/// Null when there is none.
const Category* getDefaultSearchCatForMerge(const Category& root);
const Category* getBrowseCatForMerge(const Category& root);

/// One choice of the advanced search.
struct AdvancedFilter {
    std::string label;
    std::string parameter;
    /// Labels, and the codes that are sent for them.
    NamedValues items;
};

std::vector<AdvancedFilter> getAdvancedFilters(const Category& category);

} // namespace lq
