#include "books/book_service.h"

#include "account/file_troubles.h"
#include "account/server_manager.h"
#include "library/book_facts.h"
#include "platform/folders.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/text_format.h"

namespace lq {
namespace {

LQBookShelfModule& bookshelf() {
    return LQBookShelfModule::instance();
}

/// The digest of the library's copy as it was added, and, for books added before that was kept, of the reader's file,
/// which is the same but for a playlist, which the library writes anew.
constexpr char fileDigestKey[] = "file_md5";
constexpr char importDigestKey[] = "import_md5";

std::string addedDigestOf(const Book& book, const Location& location) {
    if (std::string kept = book.meta.value(fileDigestKey); !kept.empty())
        return kept;
    const bool isPlaylist = location.mimeType == "application/mpegurl" || location.mimeType == "application/x-m3u";
    return isPlaylist ? "" : book.meta.value(importDigestKey);
}

void removeScratch() {
    std::error_code error;
    remove_all(LQBookShelfModule::getTempDir(), error);
}

/// The book that the import has just added. The library usually keeps the id that its scan gave a book, but gives
/// another edition of a book on the shelf an id of its own, so the newest of those that share the id or the title.
BookPtr localCopyOf(const Book& imported) {
    const auto age = [&](const BookPtr& book) {
        const std::string* seconds = book->meta.find("added_to_db_seconds");
        return seconds && (book->id == imported.id || book->title == imported.title) ? leadingNumber(*seconds)
                                                                                     : HUGE_VAL;
    };
    const Books& books = bookshelf().getLocalBooks();
    const auto newest = std::ranges::min_element(books, {}, age);
    return newest == books.end() || age(*newest) == HUGE_VAL ? nullptr : *newest;
}

/// The kinds of book that the bookshelf knows by what they say of themselves, and that the reading engine opens by
/// their name: one that says nothing readable is damaged. Empty for other files.
std::string bookTypeByName(const std::filesystem::path& file) {
    const std::pair<const char*, const char*> types[] = {
        {".epub", "application/epub+zip"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    const std::string ending = lowercased(file.extension().string());
    const auto known = std::ranges::find(types, ending, [](const auto& type) { return std::string(type.first); });
    return known == std::end(types) ? "" : known->second;
}

/// A file that is opened only to tell why it does not open; no action of the bookshelf's belongs to it.
ReadingSource unshelvedSource(const std::filesystem::path& file, const std::string& type) {
    return {.title = displayStem(file),
            .locations = {{.mimeType = type, .url = file.string(), .exists = true}},
            .actions = {.registerFailedBook = LQServerManager::registerFailedBook}};
}

} // namespace

LQBookService& LQBookService::instance() {
    static LQBookService service;
    return service;
}

void LQBookService::openCheckingItsFile(BookPtr book, std::function<void()> open) {
    const Location* location = shownLocation(*book);
    const std::string added = location ? addedDigestOf(*book, *location) : "";
    if (added.empty())
        return open();
    const auto checked = calledOnMainThread(sigc::slot<void(std::string)>([this, book, open, added](std::string now) {
        // A file that cannot be read is told by the reader as it opens. What the file now holds is told once it is
        // known: another book, one already on the shelf, or a damaged file.
        if (now.empty() || now == added)
            return open();
        importBookFromURL(shownLocation(*book)->url, true, book);
    }));
    worker_.add(
        [file = std::filesystem::path(location->url), checked](std::stop_token stop) { checked(md5(file, stop)); });
}

void LQBookService::findFileOf(BookPtr book, const std::filesystem::path& file) {
    if (!importBookFromURL(file, true, std::move(book), true))
        LQAlert::showOK(LocalizedString("import-error-title-failed"), LocalizedString("import-busy"));
}

bool LQBookService::importBookFromURL(const std::filesystem::path& file, bool autoOpen, BookPtr replaced,
                                      bool isFoundFile) {
    if (import_)
        return false;
    import_ = {.file = file, .autoOpen = autoOpen, .replaced = std::move(replaced), .isFoundFile = isFoundFile};
    LQRouter::instance().hud().showProgress(LocalizedString("general-please_wait"),
                                            LocalizedString("import-importing"));
    const auto hashed = calledOnMainThread(sigc::slot<void(BookFile::Kind, bool, std::string)>(
        [this](BookFile::Kind kind, bool tooLarge, std::string checksum) {
            // A text too large to be read is refused unread, and nothing of it is stored.
            if (tooLarge)
                return failNamingFile("import-text_too_large");
            // What is no file is refused before anything waits on it; a folder may hold a book's files.
            if (kind == BookFile::Kind::Unopened)
                return fail("import-error-message-not_read");
            if (kind != BookFile::Kind::Regular && kind != BookFile::Kind::Folder)
                return failNamingFile(notAFileKey(kind));
            if (kind == BookFile::Kind::Regular && checksum.empty())
                return failNamingFile("import-error-message-changed");
            import_->md5 = std::move(checksum);
            bookshelf().fetchLocalBooks([this] { checkForDuplicate(); });
        }));
    worker_.add([file, hashed](std::stop_token stop) {
        const BookFile opened = BookFile::open(file);
        if (isTextTooLargeToRead(file, opened))
            return hashed(opened.kind(), true, "");
        std::string checksum = md5(opened, stop);
        if (!stop.stop_requested())
            hashed(opened.kind(), false, std::move(checksum));
    });
    return true;
}

void LQBookService::importBooks(const std::vector<std::filesystem::path>& files, bool autoOpen) {
    if (files.empty())
        return;
    if (!import_ && batch_.waiting.empty())
        batch_ = {.autoOpen = autoOpen && files.size() == 1};
    else
        batch_.autoOpen = false;
    batch_.handed += static_cast<int>(files.size());
    turns_.handed(files.size());
    batch_.waiting.insert(batch_.waiting.end(), files.begin(), files.end());
    importNextWaiting();
}

void LQBookService::importNextWaiting() {
    while (!import_ && !batch_.waiting.empty()) {
        const std::filesystem::path file = batch_.waiting.front();
        batch_.waiting.pop_front();
        importBookFromURL(file, batch_.autoOpen);
        import_->isHanded = true;
    }
    if (import_ || batch_.handed < 2)
        return;
    const auto counted = [](const char* key, int count) {
        return LocalizedString(key + std::string(count == 1 ? "_one" : "_other"), count);
    };
    std::string told = counted("import-added_count", batch_.added);
    if (const int left = batch_.handed - batch_.added; left > 0)
        told += ' ' + counted("import-not_added_count", left);
    batch_ = {};
    LQRouter::instance().showHeldWindow();
    LQRouter::instance().hud().announce(told);
    notifications().onImportBookFinished();
}

bool LQBookService::importDroppedText(const std::string& text) {
    if (isImporting())
        return false;
    // The library keeps a copy, so what an earlier drop left behind is no longer needed.
    const std::filesystem::path folder = cacheFolder() / "dropped";
    std::error_code error;
    remove_all(folder, error);
    create_directories(folder, error);
    const std::filesystem::path file = folder / safeFileName(LocalizedString("myBooks-dropped_text") + ".txt");
    if (!replaceFile(file, text)) {
        LQAlert::showOK(LocalizedString("import-error-title-failed"),
                        LocalizedString("import-error-message-copy_failed"));
        return false;
    }
    importBooks({file}, false);
    return true;
}

void LQBookService::checkForDuplicate() {
    // The book whose file this is, once more, is added again in the place of its copy.
    const auto isReplaced = [this](const Book& book) {
        const Location* copy = import_->replaced ? shownLocation(*import_->replaced) : nullptr;
        return copy && isSameCopy(book, *import_->replaced) && shownLocation(book) &&
               shownLocation(book)->url == copy->url;
    };
    if (const BookPtr existing = bookshelf().bookAlreadyExists(import_->md5); existing && !isReplaced(*existing)) {
        const Import import = end();
        // The book whose file now holds another stays on the shelf, where the reader may remove it.
        const bool holdsAnother = import.replaced && !import.isFoundFile;
        LQAlert::show(LocalizedString(holdsAnother ? "import-file_changed" : "import-error-title-failed"),
                      whichFile(import) + LocalizedString(holdsAnother ? "import-file_holds_shelved_book"
                                                                       : "import-error-message-book_already_exists"),
                      {{"general-ok"}, {"bookInfo-open_book", [existing] { showReaderWithBook(existing); }}});
        return;
    }
    const auto prepared = calledOnMainThread(
        sigc::slot<void(const PreparedImport&)>(sigc::mem_fun(*this, &LQBookService::searchPrepared)));
    worker_.add([file = import_->file, prepared](std::stop_token stop) {
        removeScratch();
        prepared(prepareImport(file, LQBookShelfModule::getTempDir() / file.stem().filename().concat(".book"), stop));
    });
}

void LQBookService::searchPrepared(const PreparedImport& prepared) {
    if (prepared.refused != BookFile::Kind::Regular)
        return failNamingFile(notAFileKey(prepared.refused));
    if (!prepared.failureKey.empty())
        return fail(prepared.failureKey);
    bookshelf().makeSearchPath(prepared.path, [this](const Books& found) { importFirstOf(found); });
}

void LQBookService::importFirstOf(const Books& found) {
    if (found.empty()) {
        // A file that is gone, as one whose folder was renamed after it was handed over, or that the system will not
        // give, is told as the system tells it.
        if (const BookFile file = BookFile::open(import_->file); file.kind() == BookFile::Kind::Unopened)
            return fail("import-error-message-not_read");
        else if (!file.isOpen())
            return failNamingFile(notAFileKey(file.kind()));
        // The reading engine itself says what is wrong with a book of a kind that it reads, as it does for any book
        // that will not open, with the way to its help. The reader's file stays where it is, and off the shelf.
        if (const std::string type = bookTypeByName(import_->file); !type.empty()) {
            const std::filesystem::path file = end().file;
            return showReader(unshelvedSource(file, type));
        }
        return fail("import-error-message-nothing_to_import");
    }
    import_->abort = bookshelf().importBook(found.front(), [this, book = found.front()](bool added) {
        if (added)
            bookshelf().fetchLocalBooks([this, book] { finish(*book); });
        else
            fail("import-error-message-not_copied");
    });
}

void LQBookService::finish(const Book& imported) {
    const Import import = end();
    ++batch_.added;
    const BookPtr book = localCopyOf(imported);
    if (book && !import.md5.empty())
        bookshelf().setBookMeta(book->id, importDigestKey, import.md5);
    if (const Location* copy = book ? shownLocation(*book) : nullptr) {
        const auto kept = calledOnMainThread(sigc::slot<void(std::string)>([id = book->id](std::string digest) {
            if (!digest.empty())
                bookshelf().setBookMeta(id, fileDigestKey, digest);
        }));
        worker_.add([file = std::filesystem::path(copy->url), kept](std::stop_token stop) { kept(md5(file, stop)); });
    }
    // The record of a copy that now stands again for the same edition goes, as what belongs to its id stays, and so
    // does the reader's place in it. A book of its own leaves the other on the shelf, where the reader may remove it.
    if (import.replaced && book && book->id == import.replaced->id) {
        for (const char* place : {"_ReadingProgress", "_AudioProgress"}) {
            if (const std::string* kept = import.replaced->meta.find(place); kept && book->meta.value(place).empty())
                bookshelf().setBookMeta(book->id, place, *kept);
        }
        bookshelf().removeBook(import.replaced, Removal::DeleteOnly, [](bool) {});
    } else if (import.replaced && !import.isFoundFile) {
        LQRouter::instance().hud().announce(LocalizedString("import-file_replaced"));
    }
    // Of several, the count is told once the last has been tried.
    if (batch_.handed > 1)
        return;
    if (!book || !import.autoOpen) {
        LQRouter::instance().showHeldWindow();
        LQRouter::instance().hud().announce(LocalizedString("import-added") + ' ' + imported.title);
        notifications().onImportBookFinished();
        return;
    }
    showImportedBook(book);
}

void LQBookService::fail(const std::string& messageKey) {
    const Import import = end();
    // A copy that failed says why, as the system tells it of the book's file and of the library's folder.
    LQAlert::showOK(LocalizedString("import-error-title-failed"),
                    whichFile(import) +
                        Glib::ustring::compose(LocalizedString(messageKey),
                                               fileTroubles::whyNotCopied(import.file, documentsFolder()))
                            .raw());
}

void LQBookService::failNamingFile(const std::string& messageKey) {
    const Import import = end();
    LQAlert::showOK(LocalizedString("import-error-title-failed"),
                    whichFile(import) +
                        Glib::ustring::compose(LocalizedString(messageKey), displayName(import.file)).raw());
}

std::string LQBookService::whichFile(const Import& import) const {
    // Of several files, the reader is told which one this is.
    return batch_.handed > 1 ? displayBasename(import.file) + "\n\n" : "";
}

LQBookService::Import LQBookService::end() {
    LQRouter::instance().hud().hideProgress();
    worker_.add([](std::stop_token) { removeScratch(); });
    // The next waits until what this one has to say is said.
    if (!batch_.waiting.empty() || batch_.handed > 1)
        Glib::signal_idle().connect_once([this] { importNextWaiting(); });
    Import ended = *std::exchange(import_, {});
    if (ended.isHanded)
        turns_.tried();
    return ended;
}

void LQBookService::afterImportsSince(std::size_t mark, std::function<void()> then) {
    turns_.afterHandedSince(mark, std::move(then));
}

void LQBookService::abortBookImporting() {
    batch_ = {};
    turns_.dropWaiting();
    worker_.stop();
    if (import_ && import_->abort)
        import_->abort();
}

} // namespace lq
