/// Lists the books of one category of a library, and fetches more as the reader nears the end.
#pragma once

#include "books/book_list.h"
#include "library/library_screen.h"
#include "library/search_results.h"
#include "shell/placeholder_view.h"

#include <functional>

namespace lq {

class LQSearchResultsVC final : public LibraryScreen {
public:
    explicit LQSearchResultsVC(const Listing& listing);

    void viewWillAppear() override;
    void viewDidAppear() override { focusList(); }
    void viewWillDisappear() override;

private:
    void makeSearchRequest();
    void searchTypedText(const std::string& text);
    void fetchNextPage();
    void send(const SearchQuery& query);
    void onPage(const SearchPage& page, bool isFirst);
    void showBooks();
    void focusList();

    void openBookDetailForBook(BookPtr book);
    /// Asks again about each listed book that this picks out.
    void updateBookInformation(const std::function<bool(const Book&)>& picks);
    void leaveButtonPressed(const std::string& leaveUrl);

    SearchResults results_;
    /// The page that is loading.
    sigc::trackable request_;
    BookPtr lastViewedBook_;
    /// A book was chosen while a page was loading, and opens when that has arrived.
    bool loadAfterLazy_ = false;

    BookList list_;
    LQPlaceHolderView noItems_;
    Gtk::Label loadingLabel_;
};

} // namespace lq
