#include "library/my_books_screen.h"

#include "account/identity.h"
#include "account/user_storage.h"
#include "books/book_removal.h"
#include "books/book_service.h"
#include "books/download_manager.h"
#include "library/book_facts.h"
#include "library/rating_prompt.h"
#include "library/sign_in.h"
#include "reader/mime_types.h"
#include "reader/reader_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/side_menu.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <datasync/datasync.h>
#include <giomm/file.h>

namespace lq {
namespace {

constexpr char viewKey[] = "booksView";
constexpr char uriListTarget[] = "text/uri-list";

/// Whether the overlay is up for the fetch of the recent books, which outlives any one screen.
bool fetchingRecentBooks = false;

void onRecentBooksFetched() {
    if (std::exchange(fetchingRecentBooks, false) && !LQBookService::instance().isImporting())
        LQRouter::instance().hud().hideProgress();
    QIDHelper::saveDataSyncStore();
    notifications().recentUpdated();
}

bool isOnlyOnOtherDevice(const Book& book) {
    const Location* local = getLocalLocation(book);
    return datasync_lumenquill_hasRecentBook(book.id.c_str()) && (!local || isRecentContent(local->mimeType));
}

LibraryPtr libraryOf(const Book& book) {
    return LQBookShelfModule::instance().getProviderForID(book.contentProviderId);
}

} // namespace

LQMyBooksVC::LQMyBooksVC()
    : sortingBtn_(
          iconButton("view-sort-descending-symbolic", "myBooks-acc_sort",
                     [this] { showActionSheet(sortingBtn_, LocalizedString("myBooks-sort_options"), sortEntries()); })),
      changeViewButton_(
          iconButton("view-grid-symbolic", "myBooks-acc_view_collection", [this] { setGrid(!list_.isGrid()); })),
      // The window's title says the place as the screen comes, and a list of the same name would say it again
      // with the list's first row.
      list_(LocalizedString("myBooks-list")) {
    setNavigationTittle(LocalizedString("leftMenu-my_books"));
    addLeftItem(iconButton("list-add-symbolic", "myBooks-add_book", chooseBookToOpen));
    addRightItem(changeViewButton_);
    addRightItem(sortingBtn_);
    setUpSearch();

    placeholderView_.setTitle(LocalizedString("general-empty-mybooks"), "currentBook",
                              LocalizedString("myBooks-how_to_add"));
    placeholderView_.addAction(LocalizedString("myBooks-add_book"), chooseBookToOpen);
    noMatchView_.setTitle(LocalizedString("myBooks-no_match"), "edit-find-symbolic", "");
    // The screen asks for the size of the view that it shows alone: in very large text a hidden one's title, in its
    // larger letters, made the list wider than a small screen.
    content_.set_homogeneous(false);
    content_.add(list_);
    content_.add(placeholderView_);
    content_.add(noMatchView_);
    pack_start(content_);
    // Files first: a dragged file may offer its name as text as well.
    drag_dest_set({Gtk::TargetEntry(uriListTarget), Gtk::TargetEntry("UTF8_STRING"),
                   Gtk::TargetEntry("text/plain;charset=utf-8"), Gtk::TargetEntry("text/plain")},
                  Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);

    list_.bookChosen.connect([this](BookPtr book) { choose(book); });
    list_.openBookDetailForBook.connect([this](BookPtr book) { openBookDetailForBook(book); });
    list_.removalAsked.connect([](BookPtr book) { confirmRemovalOf(book, Removal::DeleteAndReturn); });
    setGrid(LQUserStorage::instance().valueForKey(viewKey) == "collection");
    model_.updated.connect([this] { showBooks(); });
}

void LQMyBooksVC::setUpSearch() {
    searchBar_.set_placeholder_text(LocalizedString("myBooks-search"));
    setAccessibleName(searchBar_, LocalizedString("myBooks-search"));
    searchBar_.property_margin() = controlSpacing;
    drawAsSearchField(searchBar_);
    searchBar_.signal_search_changed().connect([this] {
        showBooks();
        if (searchBar_.get_text_length() > 0)
            LQRouter::instance().hud().announce(LocalizedString("myBooks-match_count", std::ssize(list_.books())));
    });
    searchBar_.signal_activate().connect([this] {
        showBooks();
        focusContent();
    });
    searchBar_.signal_stop_search().connect([this] {
        searchBar_.set_text("");
        showBooks();
        focusContent();
    });
    pack_start(searchBar_, Gtk::PACK_SHRINK);
}

void LQMyBooksVC::viewWillAppear() {
    LQReaderModule& reader = LQReaderModule::instance();
    const ReadingSource* read = reader.isBookLoaded() ? &reader.source() : nullptr;
    bookJustRead_ =
        read ? std::optional(Book{.id = read->id, .contentProviderId = read->providerId, .localId = read->localId})
             : std::nullopt;
    reader.releaseDocument();
    LQRouter::instance().setMenus(menus());
    const auto update = [this] { model_.updateData(); };
    whileShown_.add(notifications().bookRemoved, [this](const std::string&) { model_.updateData(); });
    whileShown_.add(notifications().recentUpdated, update);
    whileShown_.add(notifications().onImportBookFinished, update);
    whileShown_.add(LQBookDownloadManager::instance().downloadsChanged, update);
    if (!std::exchange(hasAppeared_, true))
        refreshRecent(true);
    focusWhenUpdated_ = true;
    model_.updateData();
    refreshLastReadBook();
}

void LQMyBooksVC::viewDidAppear() {
    // The focus comes to the list once it has been fetched anew: the list that the screen held while a book was open
    // may lack the book or have it in another place, and rows replaced under the focus are told again, with the screen
    // around them. Whether there are still no books is known only after the fetch as well.
    if (!focusWhenUpdated_ && !model_.dataSource().empty())
        focusContent();
    askForRatingIfDue();
}

void LQMyBooksVC::viewWillDisappear() {
    whileShown_.clear();
    whileDownloading_.clear();
    focusWhenUpdated_ = false;
    LQRouter::instance().setDefaultMenu();
}

MenuEntries LQMyBooksVC::menus() {
    const auto tracked = [this](auto action) { return sigc::slot<void()>(sigc::track_obj(action, *this)); };
    MenuEntries view{
        {LocalizedString("myBooks-search"), tracked([this] { searchBar_.grab_focus(); }), {"<Control>f"}},
        {LocalizedString("myBooks-acc_sort"), tracked([this] { sortingBtn_.clicked(); }), {"<Control>s"}},
        {LocalizedString("myBooks-switch_view"), tracked([this] { setGrid(!list_.isGrid()); }), {"<Control>g"}},
        {LocalizedString("myBooks-refresh"), tracked([this] { refreshRecent(false); }), {"F5"}},
        // The book's key for the actions on its selected text has no text to act on here, and says why.
        {.action =
             [] {
                 LQRouter::instance().hud().tell(LocalizedString("myBooks-selection_in_book"), std::chrono::seconds(3));
             },
         .keys = {"<Control>e"}},
    };
    return {{.title = LocalizedString("myBooks-menu_book"), .children = list_.menuEntries()},
            {.title = LocalizedString("myBooks-menu_view"), .children = std::move(view)}};
}

MenuEntries LQMyBooksVC::sortEntries() {
    MenuEntries entries;
    for (const auto& [type, key] : {std::pair{SortType::LastRead, "myBooks-sort_latest"},
                                    {SortType::Title, "myBooks-sort_title"},
                                    {SortType::Author, "myBooks-sort_author"}}) {
        const auto sort = [this, type = type] {
            storeSortType(type);
            list_.setBooks({});
            showBooks();
            focusContent();
        };
        entries.push_back({.title = LocalizedString(key),
                           .action = sigc::slot<void()>(sigc::track_obj(sort, *this)),
                           .chosen = type == storedSortType()});
    }
    return entries;
}

void LQMyBooksVC::setGrid(bool grid) {
    list_.setGrid(grid);
    setIcon(changeViewButton_, grid ? "view-list-symbolic" : "view-grid-symbolic",
            LocalizedString(grid ? "myBooks-acc_view_list" : "myBooks-acc_view_collection"));
    if (!hasAppeared_)
        return;
    LQUserStorage::instance().setValue(grid ? "collection" : "table", viewKey);
    focusContent();
}

void LQMyBooksVC::showBooks() {
    const bool hadFocus = get_focus_child() == &content_;
    list_.setBooks(
        sortBooksBySorting(searchBooksWithSearchText(model_.dataSource(), searchBar_.get_text()), storedSortType()));
    if (const std::optional<Book> read = std::exchange(bookJustRead_, std::nullopt))
        list_.goToBook(*read);
    if (model_.dataSource().empty())
        content_.set_visible_child(placeholderView_);
    else if (list_.books().empty())
        content_.set_visible_child(noMatchView_);
    else
        content_.set_visible_child(list_);
    if (std::exchange(focusWhenUpdated_, false) ? !searchBar_.is_focus() || hadFocus : hadFocus)
        focusContent();
}

void LQMyBooksVC::focusContent() {
    if (auto* placeholder = dynamic_cast<LQPlaceHolderView*>(content_.get_visible_child()))
        placeholder->focus();
    else
        list_.focusBooks();
}

void LQMyBooksVC::refreshRecent(bool withOverlay) {
    datasync_lumenquill_setRecentBooksChangedCallback(onRecentBooksFetched);
    if (!datasync_lumenquill_isSyncEnabled(true))
        return withOverlay ? void() : model_.updateData();
    if (withOverlay && LQBookShelfModule::instance().isOnline()) {
        fetchingRecentBooks = true;
        LQRouter::instance().hud().showProgress(LocalizedString("general-please_wait"),
                                                LocalizedString("myBooks-fetching_books"));
    }
    if (!datasync_lumenquill_syncRecentBooks())
        onRecentBooksFetched();
}

void LQMyBooksVC::choose(BookPtr book) {
    if (LQBookDownloadManager::instance().bookIsDownloading(*book))
        showBookDetailWithBook(book);
    else if (isOnlyOnOtherDevice(*book))
        downloadAndOpen(book);
    else
        showReaderWithBook(book);
}

void LQMyBooksVC::openBookDetailForBook(BookPtr book) {
    const bool isSynced =
        datasync_lumenquill_isSyncEnabled(true) && datasync_lumenquill_hasRecentBook(book->id.c_str());
    if (!isSynced || !LQBookShelfModule::instance().isOnline())
        showBookDetailWithBook(book);
    else if (const LibraryPtr library = libraryOf(*book))
        signInIfNeeded(library, sigc::track_obj([book] { showBookDetailWithBook(book, {.fromOnline = true}); }, *this));
    else if (isOnlyOnOtherDevice(*book))
        showRecentBookNotAvailable();
    else
        showBookDetailWithBook(book);
}

void LQMyBooksVC::downloadAndOpen(BookPtr book) {
    if (!requireOnline())
        return;
    const LibraryPtr library = libraryOf(*book);
    if (!library)
        return showRecentBookNotAvailable();
    const auto download = [this, book, library] {
        if (!LQBookDownloadManager::instance().downloadBook(book))
            return;
        LQRouter::instance().hud().showProgress(LocalizedString("general-downloading"), library->name);
        followDownloadOf(book);
    };
    signInIfNeeded(library, sigc::track_obj(download, *this));
}

void LQMyBooksVC::followDownloadOf(BookPtr book) {
    LQBookDownloadManager& downloads = LQBookDownloadManager::instance();
    Hud& hud = LQRouter::instance().hud();
    whileDownloading_.clear();
    whileDownloading_.add(downloads.progressUpdated, [book, &hud](const Book& asked, double fraction) {
        if (asked.id == book->id && hud.isProgressVisible())
            hud.showProgress(LocalizedString("general-downloading") + ' ' + wholePercent(fraction), book->title);
    });
    whileDownloading_.add(downloads.downloadsChanged, [book, &hud, &downloads] {
        if (!downloads.bookIsDownloading(*book))
            hud.hideProgress();
    });
    whileDownloading_.add(downloads.downloadCompleted, [book](const Book& asked, BookPtr local) {
        if (asked.id == book->id)
            showReaderWithBook(local);
    });
    whileDownloading_.add(downloads.downloadFailed, [this, book](const Book& asked, const std::string& message) {
        if (asked.id != book->id)
            return;
        if (const LibraryPtr library = libraryOf(*book); library && !message.empty())
            LQAlert::showOK(library->name, message);
        else
            showDownloadFailed();
        whileDownloading_.clear();
    });
}

void LQMyBooksVC::on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>&, int, int, const Gtk::SelectionData& data,
                                        guint, guint) {
    if (data.get_target() != uriListTarget) {
        if (const std::string text = data.get_text(); !trimmed(text).empty())
            LQBookService::instance().importDroppedText(text);
        return;
    }
    std::vector<std::filesystem::path> books;
    for (const Glib::ustring& uri : data.get_uris()) {
        if (std::string path = Gio::File::create_for_uri(uri)->get_path(); !path.empty())
            books.emplace_back(std::move(path));
    }
    LQBookService::instance().importBooks(books, false);
}

} // namespace lq
