#include "library/browse_categories_screen.h"

#include "account/server_manager.h"
#include "account/user_storage.h"
#include "library/provider_announcement.h"
#include "library/search_results_screen.h"
#include "library/sign_in.h"
#include "reader/reader_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

#include <algorithm>

namespace lq {

LQBrowseCategoriesVC::LQBrowseCategoriesVC(LibraryPtr content)
    : LibraryScreen(std::move(content)), browser_(content_, isLQShare()), list_(content_->name) {
    if (isLQShare()) {
        if (const std::string role = LQServerManager::getServiceRoleType(); !role.empty())
            setNavigationTittle(role + " - " + content_->name);
        addRightItem(iconButton("list-add-symbolic", "lqShare-acc_join_btn", [this] { joinButtonPressed(); }));
        placeholder_.setTitle(LocalizedString("lqShare-placeholder_text_title"), "system-users-symbolic",
                              LocalizedString("lqShare-placeholder_text_subtitle"));
        placeholder_.addAction(LocalizedString("lqShare-acc_join_btn"), [this] { joinButtonPressed(); });
    } else {
        placeholder_.setTitle(LocalizedString("library-listed_nothing"), "folder-symbolic",
                              LocalizedString("library-listed_nothing_how"));
    }
    searchBar_.searchAsked.connect([this](const std::string& text) { take(browser_.search(text)); });
    list_.rowChosen.connect([this](std::size_t row) {
        if (!isWaiting())
            take(browser_.choose(row));
    });
    pack_start(list_);
    pack_start(placeholder_);
    announceClosingOnce(*content_);
}

void LQBrowseCategoriesVC::viewWillAppear() {
    LibraryScreen::viewWillAppear();
    LQReaderModule::instance().releaseDocument();
    LQUserStorage& storage = LQUserStorage::instance();
    if (const std::optional<std::string> searched = storage.valueForKey(lastSearchKey)) {
        searchBar_.setText(*searched);
        storage.setValue({}, lastSearchKey);
    }
    // A root that is itself a list of books would otherwise push its results again at every return.
    if (!std::exchange(started_, true)) {
        placeholder_.hide();
        take(browser_.loadRootCategory());
    }
}

void LQBrowseCategoriesVC::viewDidAppear() {
    if (placeholder_.get_visible())
        placeholder_.focus();
    else
        list_.focusRows();
}

void LQBrowseCategoriesVC::viewWillDisappear() {
    // A menu that would come later, or a question that it would ask first, belongs to no screen that is shown.
    if (const std::optional<unsigned> request = std::exchange(menuRequest_, std::nullopt))
        LQBookShelfModule::instance().abandonMenu(*request);
    LibraryScreen::viewWillDisappear();
}

void LQBrowseCategoriesVC::take(const CategoryBrowser::Step& step, bool fetched) {
    if (std::holds_alternative<CategoryBrowser::ShowRows>(step))
        showRows(fetched);
    else if (const auto* menu = std::get_if<CategoryBrowser::FetchMenu>(&step))
        fetchMenu(menu->id);
    else if (const auto* listing = std::get_if<Listing>(&step))
        LQRouter::instance().pushVC(std::make_unique<LQSearchResultsVC>(*listing));
}

void LQBrowseCategoriesVC::fetchMenu(const std::string& menuId) {
    beginWait("general-loading");
    focusWhenAsked_ = LQRouter::instance().window().get_focus();
    menuRequest_ = LQBookShelfModule::instance().getUpdatedCategories(
        content_, menuId, whileShown([this](const std::optional<Category>& node, const std::string& failure) {
            menuRequest_.reset();
            endWait();
            if (node)
                take(browser_.menuArrived(*node), true);
            else if (!isSignedOut(content_)) // The library has said so, and offered the sign-in.
                LQAlert::showOK(content_->name, failure.empty() ? LocalizedString("library-menu_failed") : failure);
        }));
}

bool LQBrowseCategoriesVC::goBackWithin() {
    // The level that is asked for comes first.
    if (isWaiting())
        return true;
    const CategoryBrowser::Step step = browser_.back();
    if (std::holds_alternative<CategoryBrowser::Stay>(step))
        return false;
    take(step);
    return true;
}

std::string LQBrowseCategoriesVC::nothingBefore() const {
    return LocalizedString("library-at_first_level");
}

void LQBrowseCategoriesVC::showRows(bool fetched) {
    // A level that comes once the reader has gone on to another part of the window leaves the focus there.
    const bool takesTheFocus = !fetched || placeholder_.mayTakeTheFocusFrom(list_) ||
                               LQRouter::instance().window().get_focus() == focusWhenAsked_;
    // The level's name goes before its row, which the screen reader says as the cursor comes to it.
    if (!browser_.spoken().empty())
        LQRouter::instance().hud().announce(browser_.spoken());
    std::vector<TextList::Row> rows;
    for (const Category& category : browser_.rows())
        rows.push_back({rowTitleOf(category)});
    // A level that holds only the way back still shows that way, beside the word that the library listed nothing.
    const bool listsNothing = isLQShare() ? rows.empty() : std::ranges::all_of(browser_.rows(), isBackEntry);
    // The list is called by its level, which a screen reader says as the focus comes back into it, as from a list
    // of books: called by the library, it told the reader of a place that they had left.
    list_.setName(browser_.name());
    // The words take the focus before the rows change under it, and a list that comes back is filled before it shows.
    if (listsNothing && rows.empty()) {
        placeholder_.standInFor(list_, true, {});
    } else if (listsNothing) {
        list_.show();
        placeholder_.show();
        if (takesTheFocus)
            placeholder_.focus();
    }
    list_.setRows(std::move(rows));
    list_.setCursor(browser_.cursor());
    if (!listsNothing)
        placeholder_.standInFor(list_, false, [this] { list_.focusRows(); });
    searchBar_.offer(browser_.defaultSearchCategory(), browser_.defaultSearchCategory() != nullptr);
    showHeading(browser_.title());
    if (takesTheFocus)
        viewDidAppear();
}

void LQBrowseCategoriesVC::joinButtonPressed() {
    const Categories& children = content_->categories.children;
    const std::string joinUrl = children.empty() ? "" : children.front().renderInfo.value("join_url");
    const sigc::slot<void(std::optional<std::string>)> answered =
        whileShown([this](std::optional<std::string> groupName) { onJoined(groupName); });
    LQAlert::askForText(
        LocalizedString("lqShare-join_title"), LocalizedString("lqShare-join_subtitle"),
        LocalizedString("lqShare-add_invite_code"),
        [joinUrl, answered](const std::string& code) { LQServerManager::joinGroup(joinUrl, code, answered); }, {});
}

void LQBrowseCategoriesVC::onJoined(const std::optional<std::string>& groupName) {
    if (!groupName)
        return LQAlert::showOK(LocalizedString("lqShare-joined_failed_title"),
                               LocalizedString("lqShare-joined_failed_subtitle"));
    LQAlert::showOK(LocalizedString("lqShare-joined_title"),
                    LocalizedString("lqShare-joined_subtitle") + " '" + *groupName + "'.");
    take(browser_.loadRootCategory());
}

} // namespace lq
