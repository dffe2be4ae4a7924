#include "library/categories.h"

#include "shell/text_format.h"

#include <algorithm>

namespace lq {
namespace {

bool isDefaultSearch(const Category& category) {
    return category.renderInfo.isSet("default_search");
}

Categories listedAfterBack(const Category& node, const std::string* menuId) {
    Categories listed = getCategoriesForRootNode(node);
    listed.insert(listed.begin(), createBackCategoryWithID(menuId));
    return listed;
}

const Category* firstChild(const Category& root, bool defaultSearch) {
    const auto found = std::ranges::find(root.children, defaultSearch, isDefaultSearch);
    return found == root.children.end() ? nullptr : &*found;
}

/// Reads "label|code;label|code".
NamedValues itemsOf(std::string_view text) {
    NamedValues items;
    for (std::size_t bar = text.find('|'); bar != text.npos; bar = text.find('|')) {
        const std::size_t end = std::min(text.find(';', bar), text.size());
        items.emplace_back(text.substr(0, bar), text.substr(bar + 1, end - bar - 1));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

} // namespace

Category createBackCategoryWithID(const std::string* menuId) {
    Category back{.name = "back", .renderInfo = {{"dynamic_menu", menuId ? "1" : "0"}}};
    if (menuId)
        back.renderInfo.emplace_back("dynamic_menu_id", *menuId);
    back.renderInfo.emplace_back("back_button", "1");
    return back;
}

Categories getCategoriesForRootNode(const Category& node) {
    Categories listed = node.children;
    std::erase_if(listed, isDefaultSearch);
    return listed;
}

Categories getCategoriesForNode(const Category& node) {
    return node.children.empty() ? Categories() : listedAfterBack(node, nullptr);
}

Categories getDynamicCategoriesForNode(const Category& node) {
    return listedAfterBack(node, node.renderInfo.find("dynamic_menu_back"));
}

bool isBrowseState(const Category& root) {
    if (!root.children.empty())
        return !isSearchBrowseMerge(root);
    const NamedValues& info = root.renderInfo;
    return info.isSet("dynamic_menu") ||
           !(info.value("search_result_type") == "B" || info.isSet("magazine_auto_subscribe"));
}

bool isSearchBrowseMerge(const Category& root) {
    return root.children.size() == 2 && getDefaultSearchCatForMerge(root);
}

const Category* getDefaultSearchCatForMerge(const Category& root) {
    return firstChild(root, true);
}

const Category* getBrowseCatForMerge(const Category& root) {
    return firstChild(root, false);
}

std::vector<AdvancedFilter> getAdvancedFilters(const Category& category) {
    const NamedValues& info = category.renderInfo;
    const double count =
        std::min<double>(leadingNumber(info.value("advFilterCount")), static_cast<double>(info.size()));
    std::vector<AdvancedFilter> filters;
    for (int index = 0; index < count; ++index) {
        const std::string name = info.value("advFilterName" + std::to_string(index));
        if (const std::size_t bar = name.find('|'); bar != name.npos)
            filters.push_back({name.substr(0, bar), name.substr(bar + 1),
                               itemsOf(info.value("advFilterItems" + std::to_string(index)))});
    }
    return filters;
}

} // namespace lq
