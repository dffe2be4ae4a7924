/// The home screen: the reader's books, to be sorted, searched, opened and removed. Files may be dropped on it.
#pragma once

#include "books/book_list.h"
#include "library/my_books_model.h"
#include "shell/base_view_controller.h"
#include "shell/placeholder_view.h"

#include <gtkmm/searchentry.h>
#include <gtkmm/stack.h>
#include <optional>

namespace lq {

class LQMyBooksVC final : public LQBaseViewController {
public:
    LQMyBooksVC();

    void viewWillAppear() override;
    void viewDidAppear() override;
    bool placesFocusLater() const override { return focusWhenUpdated_; }
    void viewWillDisappear() override;

private:
    void setUpSearch();
    MenuEntries menus();
    MenuEntries sortEntries();
    void setGrid(bool grid);
    void showBooks();
    void focusContent();
    void refreshRecent(bool withOverlay);

    void choose(BookPtr book);
    void openBookDetailForBook(BookPtr book);
    void downloadAndOpen(BookPtr book);
    void followDownloadOf(BookPtr book);

    void on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>&, int, int, const Gtk::SelectionData& data, guint,
                               guint) override;

    MyBooksModel model_;
    Gtk::SearchEntry searchBar_;
    Gtk::Button& sortingBtn_;
    Gtk::Button& changeViewButton_;
    Gtk::Stack content_;
    BookList list_;
    LQPlaceHolderView placeholderView_;
    LQPlaceHolderView noMatchView_;
    /// The cursor goes to this book when the list has been fetched.
    std::optional<Book> bookJustRead_;
    bool hasAppeared_ = false;
    bool focusWhenUpdated_ = false;
    /// These last while the screen is in front.
    Subscriptions whileShown_;
    Subscriptions whileDownloading_;
};

} // namespace lq
