/// Books as a list or a grid, with their covers and the progress of their downloads. It belongs to the main thread.
///
/// Enter or a click chooses a book, Alt+Enter asks for its details and Delete for its removal. The Menu key and the
/// right mouse button offer all of these.
#pragma once

#include "books/book_renderer.h"
#include "shell/menu.h"
#include "shell/notifications.h"

#include <gtkmm/iconview.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

namespace lq {

class BookList final : public Gtk::ScrolledWindow {
public:
    /// `name` is what a screen reader calls the list.
    explicit BookList(const std::string& name, bool withSizes = false);

    /// The cursor stays on its book (`cursorAfterChange`). While the list has the focus, the row under the cursor
    /// stays as well, and what a screen reader is on with it.
    void setBooks(Books books);
    /// Moves the cursor to the book, if it is listed: to this copy, and not to another book of the same id.
    bool goToBook(const Book& book);
    const Books& books() const { return books_; }
    /// The book under the cursor, or null.
    BookPtr currentBook() const;

    void setGrid(bool grid);
    bool isGrid() const { return isGrid_; }
    void focusBooks();

    /// The actions on the current book, for a menu.
    MenuEntries menuEntries();

    sigc::signal<void(BookPtr)> bookChosen;
    sigc::signal<void(BookPtr)> openBookDetailForBook;
    /// Removal is offered only while something is connected.
    sigc::signal<void(BookPtr)> removalAsked;
    /// The last rows have come into view.
    sigc::signal<void()> endReached;

private:
    Gtk::Widget& view() { return isGrid_ ? static_cast<Gtk::Widget&>(grid_) : table_; }
    void showRow(BookRenderer& renderer, const Gtk::TreeModel::const_iterator& row);
    void nameSelectedTile();
    void attachModel(bool attached);
    std::optional<std::size_t> cursor() const;
    void setCursor(std::size_t row);
    /// Scrolls as little as shows the whole row under the cursor.
    void showCursor();
    bool rowIsTallerThanTheList(const Gtk::TreePath& path);
    bool tileIsTallerThanTheList();
    void showTopOfTallTile();
    /// A book taller than the list, as in the largest text, is read by scrolling through it: Down shows more of it
    /// while its end is out of sight, and Up more of its start, before the cursor moves on. False where it is wholly
    /// in sight that way.
    bool scrollWithinTallBook(bool down);
    void refreshRows();
    void changeRowsAround(Books books, std::size_t place, std::size_t target);
    void appendRows();
    /// Whether every row is as high as any other at the list's width (`BookRenderer::rowsAreAlike`).
    bool rowsAreAlike();
    /// Measures the rows again: each as its texts need, or, where they are `alike` in height, the first alone.
    void measureRows(bool alike);
    bool onKey(GdkEventKey* event);
    bool onClick(GdkEventButton* event);
    void showContextMenu(const GdkEvent* click);

    Books books_;
    bool withSizes_;
    bool isGrid_ = false;
    /// Until the reader scrolls, the row that the program put the cursor on stays in view as the view is laid out.
    bool followsCursor_ = false;

    /// A row holds nothing of its own: it shows the book in its place in `books_`, so that rows may come and go
    /// around the one with the cursor.
    Gtk::TreeModelColumn<std::size_t> indexColumn_;
    Glib::RefPtr<Gtk::ListStore> rows_;
    BookRenderer rowRenderer_{BookRenderer::Shape::Row};
    BookRenderer tileRenderer_{BookRenderer::Shape::Tile};
    Gtk::TreeViewColumn column_;
    /// The list's width, when narrow its height, and the height of a line of its text, as its rows were last measured.
    int measuredWidth_ = 0;
    int rowRoom_ = 0;
    int measuredLine_ = 0;
    /// The widest title and author of the first `widestOf_` books, at the text's size that has lines `widestLine_`
    /// high.
    BookRenderer::WidestTexts widest_;
    std::size_t widestOf_ = 0;
    int widestLine_ = 0;
    /// What a narrow grid shows, which its tiles keep within; empty in a wide one.
    Gdk::Rectangle tileRoom_;
    Gtk::TreeView table_;
    Gtk::IconView grid_;
    std::unique_ptr<Gtk::Menu> contextMenu_;
    Subscriptions subscriptions_;
};

} // namespace lq
