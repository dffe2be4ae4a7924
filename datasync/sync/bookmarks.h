/// The account's bookmark folder, the open book's bookmarks in it, and their exchange with the service.
///
/// A book's bookmarks travel as one packed text, and the last upload wins. The folder's own store holds each book's
/// text as it was last sent or received.
#pragma once

#include "sync/book_bookmarks.h"
#include "sync/service.h"
#include <map>

namespace datasync {

class Bookmarks {
public:
    Bookmarks(Host& host, Service& service) : host_(host), service_(service) {}

    void setFolder(const std::filesystem::path& path);

    void openBookmarkFile(const std::string& bookId);
    /// A book whose file could not be written stays in memory until it can be.
    void closeBookmarkFile();
    /// Writes what could not be written before, of the open book and of those closed since. True when nothing is left.
    bool saveUnsaved();

    /// Null without a folder or an open book.
    BookBookmarks* openBook() const { return open_.get(); }

    /// True when a request started. After its reply the book is closed if `closing`, and otherwise the host is told.
    bool sync(const std::string& bookId, bool closing);
    /// Books whose bookmarks wait for the service, the open one's changes included, each in the place of its oldest
    /// change.
    void collectPending(std::vector<PendingChange>& pending);

private:
    struct Folder {
        std::filesystem::path path;
        SettingStore packedBooks;
        /// For each book whose packed text waits, the time of the oldest change in it. A packed entry's own change
        /// time is when it was packed, as for any setting, and the service and other devices see that one.
        std::map<std::string, Time> waitingSince;

        std::filesystem::path file() const { return path / "all.json"; }
    };

    /// What a reply belongs to. By the time it comes, another book or another account's folder may be open.
    struct Exchange {
        std::shared_ptr<Folder> folder;
        std::string bookId;
        std::weak_ptr<BookBookmarks> bookToClose;
        bool closing = false;
        /// The book's entry in the folder's file.
        std::string savedEntry;
    };

    /// Packs the open book's changes into its entry of the folder, to be sent.
    void packOpenBook();
    static std::string entryOf(const Folder& folder, const std::string& bookId);
    bool send(const Exchange& exchange);
    void finish(const Exchange& exchange);

    Host& host_;
    Service& service_;
    std::shared_ptr<Folder> folder_;
    std::shared_ptr<BookBookmarks> open_;
    std::vector<std::shared_ptr<BookBookmarks>> unsaved_;
};

} // namespace datasync
