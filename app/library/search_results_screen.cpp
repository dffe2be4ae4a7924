#include "library/search_results_screen.h"

#include "account/server_manager.h"
#include "account/user_storage.h"
#include "books/download_manager.h"
#include "library/sign_in.h"
#include "platform/main_thread.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/routes.h"
#include "shell/widgets.h"

namespace lq {
namespace {

std::string headingOf(const Listing& listing) {
    const std::string& name = listing.dynamicRootName.empty() ? listing.searchCategory.name : listing.dynamicRootName;
    return LocalizedString("searchResult-show_results_in") + " \"" + (name.empty() ? listing.content->name : name) +
           '"';
}

} // namespace

LQSearchResultsVC::LQSearchResultsVC(const Listing& listing)
    : LibraryScreen(listing.content), results_(listing), list_(headingOf(listing), true),
      loadingLabel_(LocalizedString("general-loading")) {
    showHeading(headingOf(listing));
    searchBar_.offer(&listing.searchCategory, results_.isSearchable());
    searchBar_.setText(listing.searchString);
    searchBar_.searchAsked.connect([this](const std::string& text) { searchTypedText(text); });
    searchBar_.filterChanged.connect([this] { makeSearchRequest(); });
    if (const std::string* leaveUrl = listing.searchCategory.renderInfo.find("leave_url"); leaveUrl && isLQShare())
        addRightItem(iconButton("list-remove-symbolic", "lqShare-acc_leave_btn",
                                [this, url = *leaveUrl] { leaveButtonPressed(url); }));

    list_.bookChosen.connect([this](BookPtr book) { openBookDetailForBook(book); });
    list_.openBookDetailForBook.connect([this](BookPtr book) { openBookDetailForBook(book); });
    loadingLabel_.get_style_context()->add_class("control-bar");
    pack_start(list_);
    pack_start(noItems_);
    pack_start(loadingLabel_, Gtk::PACK_SHRINK);
}

void LQSearchResultsVC::viewWillAppear() {
    LibraryScreen::viewWillAppear();
    // The list says so while it is being laid out, which is no time to show another widget.
    observe(list_.endReached,
            [this] { postToMainThread(sigc::slot<void()>(whileShown([this] { fetchNextPage(); }))); });
    // A removal names only the id, which the books that share a title share.
    observe(notifications().bookRemoved, [this](const std::string& bookId) {
        updateBookInformation([&](const Book& listed) { return listed.id == bookId; });
    });
    observe(LQBookDownloadManager::instance().downloadCompleted, [this](const Book& asked, BookPtr) {
        updateBookInformation([&](const Book& listed) { return isSameCopy(listed, asked); });
    });
    if (!results_.hasList() || LQBookShelfModule::instance().dirtyIssuedList)
        makeSearchRequest();
    else if (lastViewedBook_)
        updateBookInformation([viewed = lastViewedBook_](const Book& listed) { return isSameCopy(listed, *viewed); });
    showBooks();
}

void LQSearchResultsVC::viewWillDisappear() {
    LibraryScreen::viewWillDisappear();
    results_.abandonPage();
    loadAfterLazy_ = false;
}

void LQSearchResultsVC::makeSearchRequest() {
    beginWait("general-loading");
    loadAfterLazy_ = false;
    LQBookShelfModule::instance().dirtyIssuedList = false;
    send(results_.firstPage(searchBar_.filterText()));
}

void LQSearchResultsVC::searchTypedText(const std::string& text) {
    LQUserStorage::instance().setValue(text, lastSearchKey);
    results_.setTypedText(text);
    makeSearchRequest();
}

void LQSearchResultsVC::fetchNextPage() {
    if (const std::optional<SearchQuery> query = results_.nextPage()) {
        loadingLabel_.show();
        send(*query);
    }
}

void LQSearchResultsVC::send(const SearchQuery& query) {
    request_.notify_callbacks();
    const auto arrived = [this, isFirst = query.pageNum == 1](const SearchPage& page) { onPage(page, isFirst); };
    LQBookShelfModule::instance().makeSearchWithQuery(query, sigc::track_obj(whileShown(arrived), request_));
}

void LQSearchResultsVC::onPage(const SearchPage& page, bool isFirst) {
    endWait();
    const bool arrived = results_.add(page);
    if (isFirst)
        list_.setBooks({}); // A new list is read from its top.
    showBooks();
    if (isFirst)
        focusList();
    if (std::exchange(loadAfterLazy_, false))
        openBookDetailForBook(lastViewedBook_);
    else if (!arrived && results_.lastPageFailed() && isSignedOut(content_))
        return; // The library has said so, and offered the sign-in.
    else if (!arrived && results_.lastPageFailed())
        LQAlert::showOK(LocalizedString("library-search_failed"), results_.lastFailure().empty()
                                                                      ? LocalizedString("library-search_failed_msg")
                                                                      : results_.lastFailure());
    else if (!arrived)
        showConnectionIssue();
}

void LQSearchResultsVC::showBooks() {
    const bool isEmpty = results_.books().empty() && !results_.isLoading();
    const bool failed = results_.lastPageFailed();
    const char* empty = results_.hasList()                ? "general-no_book_found"
                        : failed && isSignedOut(content_) ? "library-signed_out"
                        : failed                          ? "library-search_failed"
                                                          : "general-connection_issue_title";
    noItems_.setTitle(LocalizedString(empty), "edit-find-symbolic", "");
    loadingLabel_.hide();
    // The words take the focus before the rows go, and a list that comes back is filled before it shows.
    if (isEmpty)
        noItems_.standInFor(list_, true, {});
    list_.setBooks(results_.books());
    if (!isEmpty)
        noItems_.standInFor(list_, false, [this] { list_.focusBooks(); });
}

void LQSearchResultsVC::focusList() {
    if (noItems_.get_visible())
        noItems_.focus();
    else
        list_.focusBooks();
}

void LQSearchResultsVC::openBookDetailForBook(BookPtr book) {
    if (isWaiting())
        return;
    lastViewedBook_ = book;
    loadAfterLazy_ = results_.isLoading();
    if (loadAfterLazy_)
        beginWait("general-please_wait");
    else
        showBookDetailWithBook(book, {.fromOnline = true, .isOnUserBookshelf = results_.isOnUserBookshelf()});
}

void LQSearchResultsVC::updateBookInformation(const std::function<bool(const Book&)>& picks) {
    const auto replace = [this](BookPtr book) {
        if (book && results_.replace(book))
            list_.setBooks(results_.books());
    };
    // An answer may come at once, and change the list.
    const Books books = results_.books();
    for (const BookPtr& listed : books) {
        if (picks(*listed))
            LQBookShelfModule::instance().getDetailInformationAboutBookL(listed, whileShown(replace));
    }
}

void LQSearchResultsVC::leaveButtonPressed(const std::string& leaveUrl) {
    const sigc::slot<void(bool)> answered = whileShown([this](bool left) {
        if (left)
            showCategoriesWithContentProvider(content_);
        else
            LQAlert::showOK(LocalizedString("lqShare-leave_title"), LocalizedString("lqShare-leave_failed"));
    });
    LQAlert::show(
        LocalizedString("lqShare-leave_title"), LocalizedString("lqShare-leave_subtitle"),
        {{"general-no"}, {"general-yes", [leaveUrl, answered] { LQServerManager::leaveGroup(leaveUrl, answered); }}});
}

} // namespace lq
