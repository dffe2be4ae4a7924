/// The local library: its folder and its book database, kept in step with the disk and with the lending services. The
/// interface owns one, on the bookshelf thread; only `database()` may be used from other threads.
#pragma once

#include "core/provider_types.h"
#include "local/pre_import.h"
#include "local/xml_content_db.h"

#include <QTimer>

#include <future>
#include <map>

namespace bs {

struct ImportReturnStatus {
    enum Status { Added, Running, Failed };

    /// Once added, the book as the library lists it; else the caller's.
    Content::Book book;
    QString mimeType;
    Status status = Running;
};

class LocalContent : public QObject {
    Q_OBJECT

public:
    LocalContent();

    /// Absolute. Empty while no library is open.
    QString directory() const { return directory_; }

    /// Opens the library in `folder`, and checks its books now and every minute. Where its database was damaged, the
    /// books in the folder that it no longer lists are added again as the reader's own, under the ids that their
    /// files give, so that their places and bookmarks come back.
    void initDatabase(const QString& folder, const QString& dbFileBase);

    /// Ends the imports that are under way, saves and closes the library.
    void saveDatabase();

    XMLContentDB& database() { return db_; }

    /// One page, counted from 1, with the page's number as its `total`.
    ContentProvider::SearchResult getLocalBooks(int pageNum) const;

    /// Moves a file, or the folder around a start file, into the library. The future always completes.
    qts::FuturePtr<ImportReturnStatus> importBook(const ImportParam& param);

    /// Removes the one copy whose location is `path`. With `returnLoan` its provider hears of it, and a loan's record
    /// stays until the provider confirms. False for a path that is no book of the library, and when its files cannot be
    /// removed; a book whose files went missing is removed by its record alone.
    qts::FuturePtr<bool> deleteBook(const QString& path, bool returnLoan);

    /// Reminds providers of deleted books, deletes expired loans, and tells when every book's file is gone at once. A
    /// book whose file went missing stays on the shelf, and keeps the name of its file in the library from other
    /// books, so that the file may come back.
    void checkLocalBooksStatus();

signals:
    void OnBookAdded(const bs::Content::Book& book);
    void OnBookDeleted(const QString& contentProviderID, const QString& bookLocalID);
    /// Every book listed is gone from `folder` at once, as when the disk that holds it is not mounted. Their records
    /// stay, so that the books are back once the folder is. Raised once until one of them is found again.
    void booksFolderLooksEmpty(const QString& folder);

public slots:
    void OnBookExpired(const QString& contentProviderID, const QString& bookLocalID);
    void OnBookReturned(const QString& contentProviderID, const QString& bookLocalID);

private:
    struct Import {
        std::shared_future<std::optional<MovedBook>> work;
        qts::FuturePtr<ImportReturnStatus> future;
        bool isOwnFile = false;
    };

    void OnPreImportDone(unsigned importId);
    QString ownFileId(const Content::Book& book, const QString& form) const;
    QString filesOf(const Content::Location& location) const;
    /// The entries of the library folder that its books' records name, whether or not they are there.
    QSet<QString> claimedNames() const;
    void sweepMissingFiles();
    void addUnlistedBooks();

    QString directory_;
    bool toldFolderEmpty_ = false;
    XMLContentDB db_;
    QTimer statusTimer_;
    std::map<unsigned, Import> imports_;
    unsigned nextImportId_ = 0;
};

} // namespace bs
