/// The host's downloads of books, files and issues: keeps each one's record up to date, announces every change, and
/// hands a finished book to the library. The engine owns it, on its thread. A download goes on when its handle is
/// released.
#pragma once

#include "api/bookshelf.h"
#include "core/download_manager.h"
#include "local/local_content.h"
#include "local/provider_updater.h"

namespace bs::dll {

class Downloads : public QObject {
public:
    Downloads(Bookshelf& bookshelf, LocalContent& library) : bookshelf_(bookshelf), library_(library) {}

    /// Each takes a download over and raises its first callback. `handle` owns the download's record.
    void addBookDownload(Handle handle, bs::FileDownload* download, const Content::Book& book);
    void addFileDownload(Handle handle, bs::FileDownload* download);
    void addIssueDownload(Handle handle, const Local::Magazine::SubscriptionManager::IssueDownload& issueDownload,
                          SubscriptionUpdater& subscriptions);

    void abort(Handle handle);
    /// Aborts every transfer, and leaves what has arrived to be stored.
    void abortAll();

    /// From the start of a book's download to the end of its import.
    bool isDownloadingBooks() const { return unfinishedBooks_ > 0; }

private:
    template <class Record, class Change>
    void update(Handle handle, Change change);
    template <class Record>
    void follow(Handle handle, bs::FileDownload* download);
    void importBook(Handle handle, const ImportParam& param, const QString& madeFolder);
    /// Ends a book's download with the book that the library added, or as failed with the message.
    void endImport(Handle handle, const std::optional<Content::Book>& added, const QString& message);
    void removeOlderCopies(const QList<Content::Book>& before, const Content::Book& added);

    Bookshelf& bookshelf_;
    LocalContent& library_;
    std::map<unsigned, QPointer<bs::FileDownload>> transfers_; ///< By handle id, until they end.
    int unfinishedBooks_ = 0;
    DownloadManager bookQueue_;
    DownloadManager fileQueue_;
};

} // namespace bs::dll
