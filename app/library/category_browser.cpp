#include "library/category_browser.h"

#include "shell/localization.h"

namespace lq {

CategoryBrowser::Step CategoryBrowser::loadRootCategory() {
    const Category& root = content_->categories;
    chosenName_.clear();
    if (isLQShare_)
        return FetchMenu{"999_subscribed"};
    if (root.renderInfo.isSet("dynamic_menu"))
        return FetchMenu{root.renderInfo.value("dynamic_menu_id")};
    return show(root, getCategoriesForRootNode(root), "");
}

CategoryBrowser::Step CategoryBrowser::choose(std::size_t row) {
    const Category chosen = rows_.at(row);
    const NamedValues& info = chosen.renderInfo;
    chosenName_ = isBackEntry(chosen) ? "" : chosen.name;
    if (info.isSet("dynamic_menu"))
        return FetchMenu{info.value("dynamic_menu_id")};
    if (isBackEntry(chosen))
        return loadRootCategory();
    if (info.value("search_result_type") == "B")
        return Listing{content_, chosen};
    if (chosen.children.empty())
        return Stay{};
    if (isLQShare_)
        return show({}, getCategoriesForNode(chosen), chosen.name);
    return show(chosen, getCategoriesForNode(chosen), "");
}

CategoryBrowser::Step CategoryBrowser::menuArrived(const Category& node) {
    if (node.renderInfo.isSet("dynamic_menu_browse"))
        return Listing{content_, node, chosenName_};
    const bool isTopMenu =
        !node.renderInfo.find("dynamic_menu_back") && content_->categories.renderInfo.isSet("dynamic_menu");
    Categories rows = isTopMenu || isLQShare_ ? getCategoriesForRootNode(node) : getDynamicCategoriesForNode(node);
    std::string title = node.name;
    if (isLQShare_)
        title = rows.empty() ? "" : LocalizedString("lqShare-select_org_title");
    return show(node, std::move(rows), std::move(title));
}

CategoryBrowser::Step CategoryBrowser::search(const std::string& text) const {
    return defaultSearch_ ? Step(Listing{content_, *defaultSearch_, "", text}) : Stay{};
}

CategoryBrowser::Step CategoryBrowser::show(const Category& node, Categories rows, std::string title) {
    const Category* searched = getDefaultSearchCatForMerge(node);
    defaultSearch_ = searched ? std::optional(*searched) : std::nullopt;
    rows_ = std::move(rows);
    title_ = std::move(title);
    return ShowRows{};
}

bool isBackEntry(const Category& category) {
    return category.renderInfo.find("back_button") != nullptr;
}

std::string rowTitleOf(const Category& category) {
    return isBackEntry(category) ? LocalizedString("general-back") : category.name;
}

} // namespace lq
