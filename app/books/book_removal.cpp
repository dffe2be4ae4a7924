#include "books/book_removal.h"

#include "account/identity.h"
#include "books/http_stream_session.h"
#include "books/thumbnail_service.h"
#include "library/book_facts.h"
#include "reader/mime_types.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"

#include <datasync/datasync.h>

namespace lq {

using namespace std::chrono_literals;

void confirmRemovalOf(BookPtr book, Removal removal) {
    const std::string key = removal == Removal::ReturnOnly ? "branded-bookInfo-returnBook" : "myBooks-remove_book";
    LQAlert::show(LocalizedString(key), book->title + "\n\n" + LocalizedString(key + "_msg"),
                  {{"general-cancel"}, {"general-yes", [=] { removeFromShelf(book, removal); }}});
}

void tellReturned(const Book& book) {
    LQRouter::instance().hud().tell(Glib::ustring::compose(LocalizedString("myBooks-returned"), book.title), 0ms);
}

void removeFromShelf(BookPtr book, Removal removal) {
    const auto finish = [book, removal](bool removed) {
        if (!removed) {
            const char* key = removal == Removal::ReturnOnly ? "myBooks-return_failed" : "myBooks-remove_failed";
            return LQAlert::showOK(book->title, LocalizedString(key));
        }
        if (datasync_lumenquill_removeRecentBook(book->id.c_str()))
            QIDHelper::saveDataSyncStore();
        LQThumbnailService::instance().removeThumbnailForBook(*book);
        HTTPStreamSession::instance().deleteStoredItemsOfBookWithId(book->id);
        notifications().bookRemoved(book->id);
        if (removal == Removal::ReturnOnly)
            tellReturned(*book);
    };
    // A book of another device has nothing here but its entry among the recent ones.
    if (const Location* location = shownLocation(*book);
        location && isRecentContent(location->mimeType) && removal != Removal::ReturnOnly)
        finish(true);
    else
        LQBookShelfModule::instance().removeBook(book, removal, finish);
}

} // namespace lq
