#include "shell/routes.h"

#include "account/server_manager.h"
#include "account/user_storage.h"
#include "books/book_removal.h"
#include "books/book_service.h"
#include "books/thumbnail_service.h"
#include "library/book_detail_screen.h"
#include "library/book_facts.h"
#include "library/book_formats.h"
#include "library/my_books_screen.h"
#include "platform/desktop.h"
#include "platform/main_thread.h"
#include "reader/book_screen.h"
#include "reader/mime_types.h"
#include "reader/my_texts_screen.h"
#include "shell/alert.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/side_menu.h"

#include <giomm/file.h>
#include <gtkmm/filechoosernative.h>

namespace lq {
namespace {

enum class Destination { NotHere, OtherApplication, Reader };

/// Links, and files of kinds that the reader cannot show, go to other programs.
Destination destinationOf(const Location* location) {
    if (!location || isRecentContent(location->mimeType))
        return Destination::NotHere;
    if (getBookFormat(location->mimeType) == BookFormat::Link ||
        (location->exists && !isSupportedByReader(location->mimeType)))
        return Destination::OtherApplication;
    return Destination::Reader;
}

SourceActions actionsFor(BookPtr book, LibraryPtr library) {
    LQBookShelfModule& bookshelf = LQBookShelfModule::instance();
    SourceActions actions{
        .logOpened = [&bookshelf, book](auto... outcome) { bookshelf.logBookOpened(book->record, outcome...); },
        .markRead =
            [&bookshelf, book] {
                bookshelf.updateLastRead(book->id);
                refreshLastReadBook();
            },
        .setMeta = [&bookshelf, book](const std::string& name,
                                      const std::string& value) { bookshelf.setBookMeta(book->id, name, value); },
        .showDetails = [book] { showBookDetailWithBook(book, {.isReadOnly = true}); },
        .openInOtherApplication = [book] { openInOtherApplication(*shownLocation(*book)); },
        .registerFailedBook = LQServerManager::registerFailedBook,
    };
    if (library) {
        actions.showServerMessage = [library](const std::string& message) { showServerMessage(message, library); };
        actions.removeFromShelf = [book] { removeFromShelf(book, Removal::DeleteOnly); };
    }
    return actions;
}

ReadingSource sourceOf(BookPtr book) {
    const LibraryPtr library = LQBookShelfModule::instance().getProviderForID(book->contentProviderId);
    ReadingSource source{
        .id = book->id,
        .title = book->title,
        .author = book->author,
        .providerId = book->contentProviderId,
        .providerTitle = library ? library->name : "",
        .serverEncoding = library ? library->categories.renderInfo.value("serverEncoding") : "",
        .localId = book->localId,
        .thumbnailUrl = book->thumbnailUrl,
        .meta = {book->meta.begin(), book->meta.end()},
        .actions = actionsFor(book, library),
    };
    for (const Location& location : book->locations)
        source.locations.push_back({location.mimeType, location.url, location.exists});
    if (std::error_code error; exists(LQThumbnailService::thumbnailPathForBook(*book), error))
        source.cover = LQThumbnailService::thumbnailPathForBook(*book);
    return source;
}

} // namespace

void showMyBooks() {
    LQUserStorage::instance().setBool(false, "openSurvey", LQUserStorage::Origin::Program);
    LQRouter::instance().showFirstLevel(std::make_unique<LQMyBooksVC>());
}

void showMyTexts() {
    LQRouter::instance().showFirstLevel(std::make_unique<LQMyTextsVC>());
}

namespace {

/// One chooser at a time, which hands what the reader chose to `chosen`.
void chooseFiles(const std::string& title, bool several,
                 std::function<void(const std::vector<std::filesystem::path>&)> chosen) {
    // Without a loop of its own, which would hold back a quit, by Ctrl+Q or by a signal, until the chooser closed.
    static Glib::RefPtr<Gtk::FileChooserNative> shown;
    if (shown)
        return shown->show();
    shown = Gtk::FileChooserNative::create(title, LQRouter::instance().window(), Gtk::FILE_CHOOSER_ACTION_OPEN);
    shown->set_modal(true);
    shown->set_select_multiple(several);
    shown->signal_response().connect([chosen = std::move(chosen)](int response) {
        if (response == Gtk::RESPONSE_ACCEPT) {
            const std::vector<std::string> files = shown->get_filenames();
            chosen({files.begin(), files.end()});
        }
        // Not while it is still telling of its answer.
        postToMainThread([] { shown.reset(); });
    });
    shown->show();
}

/// The reader finds the file of a book whose copy went missing, or removes the book.
void showFileMissing(BookPtr book) {
    const auto find = [book] {
        chooseFiles(Glib::ustring::compose(LocalizedString("myBooks-find_file_title"), book->title), false,
                    [book](const std::vector<std::filesystem::path>& files) {
                        if (!files.empty())
                            LQBookService::instance().findFileOf(book, files.front());
                    });
    };
    LQAlert::show(LocalizedString("myBooks-file_missing_title"), LocalizedString("myBooks-file_missing_msg"),
                  {{"general-cancel"},
                   {"myBooks-remove_book", [book] { confirmRemovalOf(book, Removal::DeleteAndReturn); }},
                   {"myBooks-find_file", find}});
}

} // namespace

void chooseBookToOpen() {
    chooseFiles(LocalizedString("general-open_book"), true, [](const std::vector<std::filesystem::path>& files) {
        LQBookService::instance().importBooks(files, true);
    });
}

void showReaderWithBook(BookPtr book) {
    if (isMissingItsFile(*book))
        return showFileMissing(book);
    const Location* location = shownLocation(*book);
    switch (destinationOf(location)) {
    case Destination::NotHere:
        return showRecentBookNotAvailable();
    case Destination::OtherApplication:
        return openInOtherApplication(*location);
    case Destination::Reader:
        return LQBookService::instance().openCheckingItsFile(book, [book] { showReader(sourceOf(book)); });
    }
}

void showImportedBook(BookPtr book) {
    if (destinationOf(shownLocation(*book)) != Destination::Reader)
        return showReaderWithBook(book);
    ReadingSource source = sourceOf(book);
    source.actions.forgetUnopened = [book] { removeFromShelf(book, Removal::DeleteOnly); };
    showReader(std::move(source));
}

bool opensInReader(const Book& book) {
    return destinationOf(shownLocation(book)) == Destination::Reader;
}

void showReader(ReadingSource source) {
    LQRouter::instance().showKeepingScreens(std::make_unique<LQBookVC>(std::move(source)));
}

void showBookDetailWithBook(BookPtr book, const DetailContext& context) {
    LQRouter::instance().pushVC(std::make_unique<LQBookDetailVC>(std::move(book), context));
}

void showRecentBookNotAvailable() {
    LQAlert::showOK(LocalizedString("general-recent_not_available_title"),
                    LocalizedString("general-recent_not_available_msg"));
}

void showDownloadFailed() {
    LQAlert::showOK(LocalizedString("bookInfo-failed_to_download_title"),
                    LocalizedString("bookInfo-failed_to_download_msg"));
}

} // namespace lq
