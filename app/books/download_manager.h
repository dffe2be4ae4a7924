/// The one way in which library books come onto the device. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

#include <list>

namespace lq {

/// Downloads above 1 MiB need twice their size. `freeBytes` is none when the disk could not be asked.
bool fitsOnDisk(unsigned size, std::optional<std::uintmax_t> freeBytes);

class LQBookDownloadManager {
public:
    static LQBookDownloadManager& instance();

    /// Downloads the given location, or else the preferred one. True also when the book is being downloaded already.
    /// A book that does not fit is refused with an alert.
    bool downloadBook(BookPtr book, const Location* location = nullptr);
    /// Aborts the book's download, if there is one. Only `downloadsChanged` is sent.
    void removeDownloaderForBook(const Book& book);

    Books getDownloadingBooks() const;
    /// From 0 to 1; none when the book is not being downloaded.
    std::optional<double> getProgresForBook(const Book& book) const;
    bool bookIsDownloading(const Book& book) const { return getProgresForBook(book).has_value(); }

    /// A download has begun or ended.
    sigc::signal<void()> downloadsChanged;
    /// These are sent for every book. `asked` is the one that was given to downloadBook.
    sigc::signal<void(const Book& asked, double fraction)> progressUpdated;
    sigc::signal<void(const Book& asked, BookPtr local)> downloadCompleted;
    sigc::signal<void(const Book& asked, const std::string& message)> downloadFailed;

private:
    struct LQBookDownloader : sigc::trackable {
        BookPtr book;
        double downloadProgress = 0;
        LQBookShelfModule::Abort stopDowload;
    };

    LQBookDownloadManager() = default;

    void onEvent(LQBookDownloader& downloader, const DownloadEvent& event);
    void forget(const Book& book);

    std::list<LQBookDownloader> bookDownloaders_;
};

} // namespace lq
