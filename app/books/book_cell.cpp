#include "books/book_cell.h"

#include "library/book_facts.h"
#include "library/book_formats.h"
#include "reader/mime_types.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>

namespace lq {
namespace {

using Place = BookCell::Place;

bool isSynced(const Book& book) {
    return datasync_lumenquill_isSyncEnabled(true) && datasync_lumenquill_hasRecentBook(book.id.c_str());
}

Place placeOf(const Book& book, const Location* location) {
    if (isMissingItsFile(book))
        return Place::Missing;
    if (!book.downloaded || !location)
        return isSynced(book) ? Place::InCloud : Place::Unmarked;
    if (isStreamingContent(location->mimeType))
        return Place::Streamed;
    return isRecentContent(location->mimeType) ? Place::InCloud : Place::OnDevice;
}

std::string statusOf(Place place) {
    switch (place) {
    case Place::OnDevice:
        return LocalizedString("general-acc_book_status_device");
    case Place::Missing:
        return LocalizedString("general-acc_book_status_missing");
    default:
        return LocalizedString("general-acc_book_status_online");
    }
}

/// Leaves out what is empty.
std::string joined(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() || part.empty() ? "" : ", ") + part;
    return text;
}

} // namespace

BookCell rowFor(const Book& book, bool withSize) {
    constexpr unsigned smallestShownSize = 500;
    const Location* location = shownLocation(book);
    BookCell cell{.place = placeOf(book, location), .synced = isSynced(book)};

    double progress = datasync_lumenquill_getStoredPosition(book.id.c_str());
    if (progress == 0)
        progress = leadingNumber(book.meta.value("_ReadingProgress"));
    if (cell.synced || (book.downloaded && progress > 0))
        cell.progress = progress;
    cell.star = book.downloaded && !cell.progress;

    std::string spokenInformation;
    if (location) {
        const unsigned size = withSize ? evaluateBookSize(book) : 0;
        const std::string line =
            joined({getBookFormatForType(location->mimeType), size >= smallestShownSize ? mbString(size) : ""});
        const std::string time = book.meta.value("X-TotalTime");
        cell.information = joined({line, withBookTime(time, true, false)});
        spokenInformation = joined({line, withBookTime(time, false, true)});
    }
    cell.spoken = joined({book.title, book.author, statusOf(cell.place), spokenInformation});
    // The warning's icon alone is easily missed, and says nothing to whoever does not know it.
    if (cell.place == Place::Missing)
        cell.information = joined({LocalizedString("myBooks-file_missing_shown"), cell.information});
    return cell;
}

BookCell tileFor(const Book& book) {
    const std::string* progress = book.meta.find("_ReadingProgress");
    BookCell cell{.place = placeOf(book, getPrioLocation(book)), .star = !progress};
    if (progress && book.downloaded)
        cell.progress = leadingNumber(*progress);
    const bool hasStatus =
        cell.place == Place::OnDevice || cell.place == Place::InCloud || cell.place == Place::Missing;
    cell.spoken = joined({book.title, book.author, hasStatus ? statusOf(cell.place) : ""});
    if (cell.place == Place::Missing)
        cell.information = LocalizedString("myBooks-file_missing_shown");
    return cell;
}

} // namespace lq
