#include "library/select_to_subscribe_screen.h"

#include "books/my_newspapers_screen.h"
#include "library/category_browser.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"

namespace lq {
namespace {

void confirmAndReturn(const std::string& message) {
    LQAlert::show("", message, {{"general-ok", [] {
                                     showMyNewsPapers();
                                     LQBookShelfModule::instance().getUserNewspapers(false);
                                 }}});
}

} // namespace

LQSelectToSubscribeVC::LQSelectToSubscribeVC(LibraryPtr content)
    : content_(std::move(content)), categoryLevels_{content_->categories},
      list_(LocalizedString("myNewspapers-select_to_subscribe")) {
    setNavigationTittle(LocalizedString("myNewspapers-select_to_subscribe"));
    list_.rowChosen.connect([this](std::size_t row) { choose(row); });
    pack_start(list_);
}

void LQSelectToSubscribeVC::updateDataSource() {
    const Category& category = categoryLevels_.back();
    Categories listed = getCategoriesForRootNode(category);
    if (categoryLevels_.size() > 1)
        listed.insert(listed.begin(), createBackCategoryWithID(nullptr));
    if (!category.children.empty())
        return show(listed, {});
    beginWait("general-loading");
    // The reader's list may be that of before a sign-in, which brings back the subscriptions of that account. The
    // stored list arrives first, for it asks no service.
    LQBookShelfModule::instance().getUserNewspapers(true);
    LQBookShelfModule::instance().getMagazinesForContent(
        content_, category, whileShown([this, listed](const Magazines& offered) {
            endWait();
            show(listed, offered);
            if (offered.empty())
                LQAlert::showOK("", LocalizedString("myNewspapers-none_offered"));
        }));
}

void LQSelectToSubscribeVC::show(Categories categories, Magazines magazines) {
    categories_ = std::move(categories);
    magazines_ = std::move(magazines);
    std::vector<TextList::Row> rows;
    for (const Category& category : categories_)
        rows.push_back({rowTitleOf(category)});
    for (const MagazinePtr& magazine : magazines_)
        rows.push_back({magazine->name});
    list_.setRows(std::move(rows));
    list_.setCursor(0);
}

void LQSelectToSubscribeVC::choose(std::size_t row) {
    if (isWaiting())
        return;
    if (row >= categories_.size())
        return subscribe(magazines_.at(row - categories_.size()));
    if (isBackEntry(categories_[row]))
        categoryLevels_.pop_back();
    else
        categoryLevels_.push_back(categories_[row]);
    updateDataSource();
}

void LQSelectToSubscribeVC::subscribe(MagazinePtr magazine) {
    beginWait("general-please_wait");
    LQBookShelfModule::instance().subscribeMagazine(
        magazine, whileShown([this, magazine](bool subscribed) {
            endWait();
            if (subscribed)
                confirmAndReturn(LocalizedString("myNewspapers-you_have_subscribed_to") + ' ' + magazine->name);
            else
                LQAlert::showOK(magazine->name, LocalizedString("myNewspapers-subscribe_failed"));
        }));
}

void showSelectToSybscribe(LibraryPtr library) {
    if (isBrowseState(library->categories))
        LQRouter::instance().pushVC(std::make_unique<LQSelectToSubscribeVC>(std::move(library)));
    else
        confirmAndReturn(LocalizedString("myNewspapers-automatic_subscription_service"));
}

} // namespace lq
