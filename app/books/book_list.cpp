#include "books/book_list.h"

#include "books/cursor_place.h"
#include "books/download_manager.h"
#include "books/thumbnail_service.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/widgets.h"

#include <span>

namespace lq {

BookList::BookList(const std::string& name, bool withSizes) : withSizes_(withSizes) {
    Gtk::TreeModelColumnRecord columns;
    columns.add(indexColumn_);
    rows_ = Gtk::ListStore::create(columns);

    column_.pack_start(rowRenderer_);
    column_.set_cell_data_func(rowRenderer_,
                               [this](Gtk::CellRenderer*, const auto& row) { showRow(rowRenderer_, row); });
    column_.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    table_.append_column(column_);
    table_.set_headers_visible(false);
    table_.set_enable_search(false);
    table_.set_fixed_height_mode();
    table_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_HORIZONTAL);
    table_.set_activate_on_single_click();
    // After the view has scrolled to the row, as far as it scrolls.
    table_.signal_cursor_changed().connect([this] {
        Glib::signal_idle().connect_once(
            [this] {
                if (!isGrid_)
                    showCursorRow(table_);
            },
            Glib::PRIORITY_LOW);
    });
    table_.signal_row_activated().connect(
        [this](const Gtk::TreePath& path, auto*) { bookChosen(BookPtr(books_.at(path[0]))); });

    grid_.pack_start(tileRenderer_);
    grid_.set_cell_data_func(tileRenderer_, [this](const auto& row) { showRow(tileRenderer_, row); });
    grid_.set_selection_mode(Gtk::SELECTION_BROWSE);
    grid_.signal_selection_changed().connect([this] { nameSelectedTile(); });
    // The grid scrolls to its cursor's tile, as little as it can, as it is laid out and as it takes the focus.
    const auto showTileSoon = [this] {
        Glib::signal_idle().connect_once(sigc::mem_fun(*this, &BookList::showTopOfTallTile), Glib::PRIORITY_LOW);
    };
    grid_.signal_size_allocate().connect([showTileSoon](const Gtk::Allocation&) { showTileSoon(); }, true);
    grid_.signal_focus_in_event().connect(
        [showTileSoon](GdkEventFocus*) {
            showTileSoon();
            return false;
        },
        true);
    grid_.set_item_padding(groupSpacing);
    grid_.set_activate_on_single_click();
    grid_.signal_item_activated().connect(
        [this](const Gtk::TreePath& path) { bookChosen(BookPtr(books_.at(path[0]))); });

    for (Gtk::Widget* each : std::initializer_list<Gtk::Widget*>{&table_, &grid_}) {
        setAccessibleName(*each, name);
        each->signal_key_press_event().connect(sigc::mem_fun(*this, &BookList::onKey), false);
        each->signal_button_press_event().connect(sigc::mem_fun(*this, &BookList::onClick), false);
        // A view lays out its rows only as it gets its size, after the cursor has been set, and may then scroll
        // the row off.
        each->signal_size_allocate().connect(
            [this](const Gtk::Allocation&) {
                if (followsCursor_)
                    showCursor();
            },
            true);
        // A row is as high as its title and author need at the list's width, and a narrow one shows less under them
        // where it would be higher than the list: the rows are measured again when either changes, or the text's size.
        each->signal_size_allocate().connect(
            [this](const Gtk::Allocation& allocation) {
                if (&table_ != &view())
                    return;
                const int width = allocation.get_width();
                const int room = BookRenderer::isNarrow(table_, width) ? allocation.get_height() : 0;
                // Before its first width the list measured its rows at none.
                const int before = std::exchange(measuredWidth_, width);
                const int roomBefore = std::exchange(rowRoom_, room);
                // As the reader's text grows, a title may take more lines at the same width.
                const int lineBefore = std::exchange(measuredLine_, lineHeightOf(table_));
                if (width == before && room == roomBefore && measuredLine_ == lineBefore)
                    return;
                rowRenderer_.setRoom(width, room);
                measureRows(rowsAreAlike());
            },
            true);
        each->signal_scroll_event().connect_notify([this](GdkEventScroll*) { followsCursor_ = false; }, false);
        each->signal_popup_menu().connect([this] {
            showContextMenu(nullptr);
            return true;
        });
        each->show();
    }
    // A narrow grid, as in large text, keeps each tile within the room that it shows, so that a tile is no wider than
    // the screen and its texts are in sight.
    signal_size_allocate().connect(
        [this](const Gtk::Allocation& allocation) {
            const int frame = 2 * (grid_.get_margin() + grid_.get_item_padding());
            const Gdk::Rectangle room =
                BookRenderer::isNarrow(grid_, allocation.get_width())
                    ? Gdk::Rectangle(0, 0, allocation.get_width() - frame, allocation.get_height() - frame)
                    : Gdk::Rectangle();
            if (room != tileRoom_) {
                tileRoom_ = room;
                tileRenderer_.setRoom(room.get_width(), room.get_height());
                grid_.queue_resize();
            }
        },
        true);
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_can_focus(false);
    add(table_);
    attachModel(true);

    const auto checkEnd = [this] {
        const auto position = get_vadjustment();
        if (!books_.empty() && position->get_value() + 1.5 * position->get_page_size() >= position->get_upper())
            endReached();
    };
    subscriptions_.add(get_vadjustment()->signal_value_changed(), checkEnd);
    subscriptions_.add(get_vadjustment()->signal_changed(), checkEnd);
    LQBookDownloadManager& downloads = LQBookDownloadManager::instance();
    subscriptions_.add(downloads.downloadsChanged, [this] { refreshRows(); });
    subscriptions_.add(downloads.progressUpdated, [this](const Book&, double) { view().queue_draw(); });
    subscriptions_.add(LQThumbnailService::instance().thumbnailReady, [this] { view().queue_draw(); });
}

void BookList::showRow(BookRenderer& renderer, const Gtk::TreeModel::const_iterator& row) {
    if (const std::size_t index = rows_->get_path(row)[0]; index < books_.size())
        renderer.confogureCellWith(books_[index], withSizes_);
}

/// A tile has only a text, and Orca says only its name.
void BookList::nameSelectedTile() {
    // After the grid has scrolled to the tile, as far as it scrolls.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &BookList::showTopOfTallTile), Glib::PRIORITY_LOW);
    for (const Gtk::TreePath& path : grid_.get_selected_items()) {
        if (const auto tile = grid_.get_accessible()->get_accessible_child(path[0]))
            tile->set_name(tileFor(*books_.at(path[0])).spoken);
    }
}

void BookList::attachModel(bool attached) {
    GtkTreeModel* model = attached ? GTK_TREE_MODEL(rows_->gobj()) : nullptr;
    if (isGrid_)
        gtk_icon_view_set_model(grid_.gobj(), model);
    else
        gtk_tree_view_set_model(table_.gobj(), model);
}

void BookList::setBooks(Books books) {
    const std::optional<std::size_t> place = cursor();
    const std::optional<std::size_t> target = cursorAfterChange(books_, books, place);
    if (place && target && view().has_focus())
        return changeRowsAround(std::move(books), *place, *target);
    const bool onlyAppends =
        !books_.empty() && books.size() >= books_.size() &&
        std::ranges::equal(books_, std::span(books).first(books_.size()), {}, &Book::id, &Book::id);
    // A view without a model hears nothing of its rows, and neither does the screen reader.
    if (!onlyAppends) {
        attachModel(false);
        rows_->clear();
        widestOf_ = 0;
        widest_ = {};
    }
    books_ = std::move(books);
    appendRows();
    if (onlyAppends)
        return refreshRows();

    attachModel(true);
    if (target)
        setCursor(*target);
}

/// The row with the cursor stays, with the object that a screen reader is on: rows come and go around it until it is
/// in its book's new place, and rows whose book changed are told so. A list built anew would take the reader's place
/// away, and the screen reader would tell the window again.
void BookList::changeRowsAround(Books books, std::size_t place, std::size_t target) {
    const Books before = std::exchange(books_, std::move(books));
    widestOf_ = 0;
    widest_ = {};
    for (std::size_t row = place; row < target; ++row)
        gtk_list_store_insert_with_values(rows_->gobj(), nullptr, 0, indexColumn_.index(), 0, -1);
    for (std::size_t row = target; row < place; ++row)
        rows_->erase(rows_->children().begin());
    while (rows_->children().size() > books_.size())
        rows_->erase(rows_->get_iter(Gtk::TreePath(std::to_string(books_.size()))));
    appendRows();
    // What row `row` showed before, where it showed a book.
    const auto shownBefore = [&](std::size_t row) -> BookPtr {
        const std::size_t old = row + place - target;
        return row + place >= target && old < before.size() ? before[old] : nullptr;
    };
    for (std::size_t row = 0; row < books_.size(); ++row) {
        if (const BookPtr old = shownBefore(row); old && !isSameCopy(*old, *books_[row]) && row != target) {
            const Gtk::TreePath path(std::to_string(row));
            rows_->row_changed(path, rows_->get_iter(path));
        }
    }
    refreshRows();
    showCursor();
}

void BookList::appendRows() {
    // Before the rows come, so that a list of thousands is not measured row by row where it need not be.
    if (measuredWidth_ > 0) {
        if (const bool alike = rowsAreAlike(); table_.get_fixed_height_mode() != alike)
            measureRows(alike);
    }
    for (std::size_t index = rows_->children().size(); index < books_.size(); ++index)
        gtk_list_store_insert_with_values(rows_->gobj(), nullptr, -1, indexColumn_.index(), 0, -1);
}

bool BookList::rowsAreAlike() {
    // The texts' widths are measured once for each book and each size of the text, as a list is laid out again at
    // every width that it is given.
    if (const int line = lineHeightOf(table_); line != widestLine_ || widestOf_ > books_.size()) {
        widestLine_ = line;
        widestOf_ = 0;
        widest_ = {};
    }
    const BookRenderer::WidestTexts more = BookRenderer::widestTextsOf(table_, std::span(books_).subspan(widestOf_));
    widest_ = {std::max(widest_.title, more.title), std::max(widest_.author, more.author)};
    widestOf_ = books_.size();
    return BookRenderer::rowsAreAlike(table_, measuredWidth_, widest_);
}

void BookList::measureRows(bool alike) {
    table_.set_fixed_height_mode(alike);
    column_.queue_resize();
}

bool BookList::goToBook(const Book& book) {
    const auto found = std::ranges::find_if(books_, [&](const BookPtr& listed) { return isSameCopy(*listed, book); });
    if (found != books_.end() && cursor() != static_cast<std::size_t>(found - books_.begin()))
        setCursor(found - books_.begin());
    return found != books_.end();
}

void BookList::refreshRows() {
    view().queue_draw();
    if (const std::optional<std::size_t> row = cursor()) {
        const Gtk::TreePath path(std::to_string(*row));
        rows_->row_changed(path, rows_->get_iter(path));
    }
}

std::optional<std::size_t> BookList::cursor() const {
    GtkTreePath* found = nullptr;
    if (isGrid_)
        gtk_icon_view_get_cursor(const_cast<GtkIconView*>(grid_.gobj()), &found, nullptr);
    else
        gtk_tree_view_get_cursor(const_cast<GtkTreeView*>(table_.gobj()), &found, nullptr);
    if (!found)
        return {};
    return Gtk::TreePath(found, false)[0];
}

void BookList::setCursor(std::size_t row) {
    const Gtk::TreePath path(std::to_string(row));
    if (isGrid_) {
        grid_.set_cursor(path, false);
        grid_.select_path(path);
    } else {
        table_.set_cursor(path);
    }
    followsCursor_ = true;
    showCursor();
}

void BookList::showCursor() {
    const std::optional<std::size_t> row = cursor();
    if (!row)
        return;
    const Gtk::TreePath path(std::to_string(*row));
    if (isGrid_)
        grid_.scroll_to_path(path, tileIsTallerThanTheList(), 0, 0);
    else if (rowIsTallerThanTheList(path))
        table_.scroll_to_row(path, 0);
    else
        table_.scroll_to_row(path);
}

bool BookList::rowIsTallerThanTheList(const Gtk::TreePath& path) {
    Gdk::Rectangle visible;
    table_.get_visible_rect(visible);
    Gdk::Rectangle row;
    table_.get_background_area(path, column_, row);
    return row.get_height() > visible.get_height();
}

bool BookList::tileIsTallerThanTheList() {
    const std::optional<std::size_t> tile = cursor();
    if (tileRoom_.get_height() <= 0 || !tile || *tile >= books_.size())
        return false;
    // Each tile is as high as its texts need.
    tileRenderer_.confogureCellWith(books_[*tile], withSizes_);
    int least = 0;
    int natural = 0;
    tileRenderer_.get_preferred_height_for_width(grid_, tileRoom_.get_width(), least, natural);
    return least > tileRoom_.get_height();
}

bool BookList::scrollWithinTallBook(bool down) {
    if (!isGrid_) {
        if (!scrollThroughTallCursorRow(table_, down))
            return false;
        followsCursor_ = false;
        return true;
    }
    const std::optional<std::size_t> tile = cursor();
    if (!tile)
        return false;
    Gtk::TreePath path(std::to_string(*tile));
    // From the top of what the grid shows.
    Gdk::Rectangle place;
    if (!gtk_icon_view_get_cell_rect(grid_.gobj(), path.gobj(), nullptr, place.gobj()) ||
        !scrollThroughTallItem(get_vadjustment(), place.get_y(), place.get_height(), grid_.get_allocated_height(),
                               lineHeightOf(grid_), down))
        return false;
    followsCursor_ = false;
    return true;
}

/// A tile taller than the list, as in large text, is shown from its top, where its title is: moving down or on, the
/// grid would show its end.
void BookList::showTopOfTallTile() {
    const std::optional<std::size_t> tile = cursor();
    if (!isGrid_ || !tile || !tileIsTallerThanTheList())
        return;
    Gdk::Rectangle shown;
    Gtk::TreePath path(std::to_string(*tile));
    // In the grid's own coordinates, from the top of what it shows, where the first tile is below the grid's margin.
    const int top = grid_.get_margin() + grid_.get_item_padding();
    if (gtk_icon_view_get_cell_rect(grid_.gobj(), path.gobj(), nullptr, shown.gobj()) &&
        (shown.get_y() < 0 || shown.get_y() > top))
        grid_.scroll_to_path(path, true, 0, 0);
}

BookPtr BookList::currentBook() const {
    const std::optional<std::size_t> row = cursor();
    return row && *row < books_.size() ? books_[*row] : nullptr;
}

void BookList::setGrid(bool grid) {
    if (grid == isGrid_)
        return;
    const std::optional<std::size_t> row = cursor();
    attachModel(false);
    Gtk::Container::remove(view());
    isGrid_ = grid;
    add(view());
    attachModel(true);
    if (row)
        setCursor(*row);
}

void BookList::focusBooks() {
    view().grab_focus();
}

MenuEntries BookList::menuEntries() {
    const auto entry = [this](const char* key, std::function<void(BookPtr)> action,
                              std::function<bool(const Book&)> applies) {
        const auto isEnabled = [this, applies] { return currentBook() && (!applies || applies(*currentBook())); };
        const sigc::slot<void()> run = sigc::track_obj(
            [this, action] {
                if (const BookPtr book = currentBook())
                    action(book);
            },
            *this);
        return MenuEntry{LocalizedString(key), run, {}, isEnabled};
    };
    LQBookDownloadManager& downloads = LQBookDownloadManager::instance();
    MenuEntries entries{
        entry("bookInfo-open_book", bookChosen.make_slot(), {}),
        entry("bookInfo-title", openBookDetailForBook.make_slot(), {}),
        entry(
            "bookInfo-abort_dowloading", [&](BookPtr book) { downloads.removeDownloaderForBook(*book); },
            [&](const Book& book) { return downloads.bookIsDownloading(book); }),
    };
    if (!removalAsked.empty())
        entries.push_back(entry("myBooks-remove_book", removalAsked.make_slot(), {}));
    return entries;
}

void BookList::showContextMenu(const GdkEvent* click) {
    if (!currentBook())
        return;
    contextMenu_ = std::make_unique<Gtk::Menu>();
    fillMenu(*contextMenu_, menuEntries());
    setAccessibleName(*contextMenu_, currentBook()->title);
    contextMenu_->attach_to_widget(*this);
    if (click)
        return contextMenu_->popup_at_pointer(click);
    contextMenu_->popup_at_widget(this, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_CENTER, nullptr);
    contextMenu_->select_first();
}

bool BookList::onKey(GdkEventKey* event) {
    if (isPlainUpOrDown(*event) &&
        scrollWithinTallBook(event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down))
        return true;
    const BookPtr book = currentBook();
    const bool isEnter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
    const bool isDelete = event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_KP_Delete;
    if (book && isEnter && (event->state & GDK_MOD1_MASK))
        openBookDetailForBook(book);
    else if (book && isDelete && LQBookDownloadManager::instance().bookIsDownloading(*book))
        LQBookDownloadManager::instance().removeDownloaderForBook(*book);
    else if (book && isDelete)
        removalAsked(book);
    else
        return false;
    return true;
}

bool BookList::onClick(GdkEventButton* event) {
    const int x = static_cast<int>(event->x);
    const int y = static_cast<int>(event->y);
    Gtk::TreePath path;
    Gtk::TreeViewColumn* column = nullptr;
    int cellX = 0;
    int cellY = 0;
    if (event->type != GDK_BUTTON_PRESS ||
        !(isGrid_ ? grid_.get_item_at_pos(x, y, path) : table_.get_path_at_pos(x, y, path, column, cellX, cellY)))
        return false;
    const auto* const click = reinterpret_cast<GdkEvent*>(event);
    const int width = table_.get_allocated_width();
    const int fromEnd = get_direction() == Gtk::TEXT_DIR_RTL ? x : width - x;
    const bool wantsMenu = gdk_event_triggers_context_menu(click);
    if (!isGrid_)
        showRow(rowRenderer_, rows_->get_iter(path));
    if (!wantsMenu && (isGrid_ || !rowRenderer_.pressesButton(table_, fromEnd, cellY, width)))
        return false;

    setCursor(path[0]);
    const BookPtr book = currentBook();
    if (wantsMenu)
        showContextMenu(click);
    else if (LQBookDownloadManager::instance().bookIsDownloading(*book))
        LQBookDownloadManager::instance().removeDownloaderForBook(*book);
    else
        openBookDetailForBook(book);
    return true;
}

} // namespace lq
