#include "books/download_manager.h"

#include "library/book_facts.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>
#include <sigc++/adaptors/track_obj.h>

namespace lq {
namespace {

std::optional<std::uintmax_t> getFreeDiskspace() {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(documentsFolder(), error);
    return error ? std::nullopt : std::optional(space.available);
}

/// Lists the book among the reader's recent ones, and takes over the position that another device has reached.
void recordWithDataSync(const Book& book, sigc::slot<void()> done) {
    const Location location = book.locations.empty() ? Location{} : book.locations.front();
    const std::string size = std::to_string(location.size);
    const datasync_lumenquill_book record{
        .id = book.id.c_str(),
        .title = book.title.c_str(),
        .author = book.author.c_str(),
        .providerid = book.contentProviderId.c_str(),
        .localid = book.localId.c_str(),
        .thumbnailurl = book.thumbnailUrl.c_str(),
        .mimetype = location.mimeType.c_str(),
        .url = location.url.c_str(),
        .size = size.c_str(),
    };
    using Done = decltype(done);
    const auto onAnswer = [](const char* bookId, bool found, double position, void* context) {
        if (found)
            LQBookShelfModule::instance().setBookMeta(bookId, "_ReadingProgress", fixedPoint(position, 6));
        (*std::unique_ptr<Done>(static_cast<Done*>(context)))();
    };
    auto* const context = new Done(std::move(done));
    if (!datasync_lumenquill_onDownloadBook(&record, onAnswer, context))
        onAnswer(record.id, false, 0, context);
}

} // namespace

bool fitsOnDisk(unsigned size, std::optional<std::uintmax_t> freeBytes) {
    constexpr unsigned mebibyte = 1 << 20;
    return size <= mebibyte || !freeBytes || *freeBytes / mebibyte >= 2 * (size / mebibyte);
}

LQBookDownloadManager& LQBookDownloadManager::instance() {
    static LQBookDownloadManager manager;
    return manager;
}

bool LQBookDownloadManager::downloadBook(BookPtr book, const Location* location) {
    if (bookIsDownloading(*book))
        return true;
    location = location ? location : getPrioLocation(*book);
    if (!location)
        return false;
    if (!fitsOnDisk(location->size, getFreeDiskspace())) {
        LQAlert::showOK(LocalizedString("general-warning"), LocalizedString("general-out_of_storage_for_app"));
        return false;
    }
    LQBookDownloader& downloader = bookDownloaders_.emplace_back();
    downloader.book = book;
    downloader.stopDowload = LQBookShelfModule::instance().downloadBook(
        book, *location,
        sigc::track_obj([this, &downloader](const DownloadEvent& event) { onEvent(downloader, event); }, downloader));
    keepMachineAwake(true);
    downloadsChanged();
    return true;
}

void LQBookDownloadManager::onEvent(LQBookDownloader& downloader, const DownloadEvent& event) {
    using enum bs::dll::DownloadState;
    const BookPtr asked = downloader.book;
    if (event.state == Transferring || event.state == Complete) {
        downloader.downloadProgress = event.state == Complete ? 1 : event.progress;
        progressUpdated(*asked, downloader.downloadProgress);
    }
    if (event.state == Complete) {
        recordWithDataSync(*event.book, [this, asked, local = event.book] {
            forget(*asked);
            LQRouter::instance().hud().announce(LocalizedString("general-download_complete") + ", " + asked->title);
            downloadCompleted(*asked, local);
        });
    } else if (event.isLast()) {
        forget(*asked);
        LQRouter::instance().hud().announce(LocalizedString("bookInfo-failed_to_download_title") + ", " + asked->title);
        downloadFailed(*asked, event.state == Failed ? event.message : "");
    }
}

void LQBookDownloadManager::removeDownloaderForBook(const Book& book) {
    for (const LQBookDownloader& downloader : bookDownloaders_) {
        if (isSameCopy(*downloader.book, book))
            downloader.stopDowload();
    }
    forget(book);
}

void LQBookDownloadManager::forget(const Book& book) {
    std::erase_if(bookDownloaders_,
                  [&](const LQBookDownloader& downloader) { return isSameCopy(*downloader.book, book); });
    keepMachineAwake(!bookDownloaders_.empty());
    downloadsChanged();
}

Books LQBookDownloadManager::getDownloadingBooks() const {
    Books books;
    for (const LQBookDownloader& downloader : bookDownloaders_)
        books.push_back(downloader.book);
    return books;
}

std::optional<double> LQBookDownloadManager::getProgresForBook(const Book& book) const {
    for (const LQBookDownloader& downloader : bookDownloaders_) {
        if (isSameCopy(*downloader.book, book))
            return downloader.downloadProgress;
    }
    return {};
}

} // namespace lq
