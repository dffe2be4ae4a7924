#include "library/category_browser.h"

#include "shell/localization.h"

#include <algorithm>

namespace lq {

CategoryBrowser::Step CategoryBrowser::loadRootCategory() {
    const Category& root = content_->categories;
    chosenName_.clear();
    entered_.clear();
    if (isLQShare_)
        return fetch("999_subscribed", Pending::None);
    if (root.renderInfo.isSet("dynamic_menu"))
        return fetch(root.renderInfo.value("dynamic_menu_id"), Pending::None);
    return show(root, getCategoriesForRootNode(root), "", content_->name);
}

CategoryBrowser::Step CategoryBrowser::choose(std::size_t row) {
    const Category chosen = level_.rows.at(row);
    if (isBackEntry(chosen))
        return back();
    const NamedValues& info = chosen.renderInfo;
    chosenName_ = chosen.name;
    if (info.isSet("dynamic_menu"))
        return fetch(info.value("dynamic_menu_id"), Pending::Enter, row);
    if (info.value("search_result_type") == "B")
        return Listing{content_, chosen};
    if (chosen.children.empty())
        return Stay{};
    Entered left{level_, row};
    if (isLQShare_)
        show({}, getCategoriesForNode(chosen), chosen.name, chosen.name);
    else
        show(chosen, getCategoriesForNode(chosen), "", chosen.name);
    entered_.push_back(std::move(left));
    spoken_ = level_.name;
    return ShowRows{};
}

CategoryBrowser::Step CategoryBrowser::back() {
    const auto entry = std::ranges::find_if(level_.rows, isBackEntry);
    if (entry == level_.rows.end())
        return Stay{};
    chosenName_.clear();
    if (entry->renderInfo.isSet("dynamic_menu"))
        return fetch(entry->renderInfo.value("dynamic_menu_id"), Pending::Back);
    // The reader's groups are asked for again: one may have been joined or left meanwhile.
    if (isLQShare_)
        return fetch("999_subscribed", Pending::Back);
    if (entered_.empty()) {
        const Step step = loadRootCategory();
        spoken_ = level_.name;
        return step;
    }
    Entered left = std::move(entered_.back());
    entered_.pop_back();
    level_ = std::move(left.level);
    cursor_ = left.row;
    spoken_ = level_.name;
    return ShowRows{};
}

CategoryBrowser::Step CategoryBrowser::menuArrived(const Category& node) {
    const Pending pending = std::exchange(pending_, Pending::None);
    if (node.renderInfo.isSet("dynamic_menu_browse"))
        return Listing{content_, node, chosenName_};
    const bool isTopMenu =
        !node.renderInfo.find("dynamic_menu_back") && content_->categories.renderInfo.isSet("dynamic_menu");
    Categories rows = isTopMenu || isLQShare_ ? getCategoriesForRootNode(node) : getDynamicCategoriesForNode(node);
    std::string title = node.name;
    if (isLQShare_)
        title = rows.empty() ? "" : LocalizedString("lqShare-select_org_title");
    std::string name = title.empty() ? content_->name : title;
    Level left = std::move(level_);
    show(node, std::move(rows), std::move(title), std::move(name));
    if (pending == Pending::Enter) {
        entered_.push_back({std::move(left), pendingRow_});
        spoken_ = level_.name;
    } else if (pending == Pending::Back) {
        spoken_ = level_.name;
        if (!entered_.empty()) {
            // The library lists the level anew, so the row entered is found again by its name.
            const std::string& entered = entered_.back().level.rows.at(entered_.back().row).name;
            const auto found = std::ranges::find(level_.rows, entered, &Category::name);
            cursor_ = found == level_.rows.end() ? 0 : static_cast<std::size_t>(found - level_.rows.begin());
            entered_.pop_back();
        }
    }
    return ShowRows{};
}

CategoryBrowser::Step CategoryBrowser::search(const std::string& text) const {
    return level_.defaultSearch ? Step(Listing{content_, *level_.defaultSearch, "", text}) : Stay{};
}

CategoryBrowser::Step CategoryBrowser::show(const Category& node, Categories rows, std::string title,
                                            std::string name) {
    const Category* searched = getDefaultSearchCatForMerge(node);
    level_.defaultSearch = searched ? std::optional(*searched) : std::nullopt;
    level_.rows = std::move(rows);
    level_.title = std::move(title);
    level_.name = std::move(name);
    spoken_ = level_.title;
    cursor_ = 0;
    return ShowRows{};
}

CategoryBrowser::Step CategoryBrowser::fetch(std::string menuId, Pending pending, std::size_t row) {
    pending_ = pending;
    pendingRow_ = row;
    return FetchMenu{std::move(menuId)};
}

bool isBackEntry(const Category& category) {
    return category.renderInfo.find("back_button") != nullptr;
}

std::string rowTitleOf(const Category& category) {
    return isBackEntry(category) ? LocalizedString("general-back") : category.name;
}

} // namespace lq
