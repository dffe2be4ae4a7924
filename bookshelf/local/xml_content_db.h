/// The book database: the library's records, kept in an XML file that is replaced in one step after every change. It is
/// a member of the local library, and any thread may call it. The paths that it takes and gives are absolute.
#pragma once

#include "core/content.h"
#include "local/content_db.h"

#include <QStringList>

#include <unordered_map>

namespace bs {

/// The note that a removed book leaves of its id: the format and the digest of the edition that the id was made from
/// (`editionDigest`). A note written before the digest was kept has none, and so names no edition.
struct KeptId {
    QString bookId;
    QString format;
    QString edition;

    bool operator==(const KeptId&) const = default;
};

class XMLContentDB {
public:
    using Book = Content::Book;

    /// Loads the file `dbFileBase` with a 3 added. What can be read of a damaged file is loaded with the records of its
    /// previous good copy that it lacks, and the file is kept under another name before the next save.
    void Init(const QString& dbFileBase, const QString& baseDir);
    /// Whether the file was damaged when it was loaded.
    bool wasDamaged() const { return wasDamaged_; }

    /// Leaves the database closed and empty.
    void saveAndClear();

    /// The book as the library now lists it. Nothing, and no record, when the file cannot be saved.
    std::optional<Book> addBook(const Book& book, const Content::Location& location);

    /// Erases the record of the copy at `path`. With `keepId` the same save notes that its id belongs to its format
    /// and its fields, for a book whose id cannot be derived again from the book alone, so that a copy of that edition
    /// added later may take the id back (`isKeptId`). The note stays with the library, as nothing makes it false.
    bool removeBook(const QString& path, bool keepId = false);
    /// Keeps the records without their paths, so that loans can still be returned.
    void MarkBooksAsDeleted(const QStringList& paths);
    /// Forgets the deleted copies of a loan.
    void removeReturnedBook(const QString& contentProviderId, const QString& localId);

    /// These change every copy of a title, and say whether there is one.
    bool updateLastRead(const QString& bookId);
    bool setMetaNvp(const QString& bookId, const QString& name, const QString& value);

    QList<Book> findBooks(const QString& bookId) const;
    /// The copies of this book from its own library: the same id, the same provider and the provider's own id for it.
    /// An id stands for a title, author, edition and language, which two books of one library may share, and one book
    /// of two libraries does.
    QList<Book> findCopies(const Book& book) const;
    QList<Book> findLoan(const QString& contentProviderId, const QString& localId) const;
    std::optional<Book> getBookByPath(const QString& path) const;
    /// The most recently read or added first.
    QList<Book> getLocalBooks(std::size_t first, std::size_t count) const;
    QList<Book> getDeletedBooks() const;
    QList<Book> getExpiredBooks() const;
    QStringList getBookPaths() const;
    /// Whether a removal noted `bookId` as the id of this edition: of its title, author, edition and language in this
    /// format. An id that many editions share goes back to none but the one it was made from.
    bool isKeptId(const QString& bookId, const Book& edition, const QString& format) const;
    std::optional<Book> getLastReadBook() const;

private:
    template <class Change>
    bool change(Change apply);
    void load();
    bool saveDB();

    /// Empty for a path that is not below the library folder.
    QString relativePath(const QString& path) const;
    QString absolutePath(const QString& storedPath) const;
    Book toBook(const bs_mig::BookRecord& record) const;
    QList<Book> toBooks(const bs_mig::Records& records) const;

    bs_mig::ContentDB records_;

    /// Guards the members below, and makes a change and its save one step.
    mutable std::recursive_mutex mutex_;
    QString dbPath_;
    QString baseDir_; ///< Ends in a separator.
    bool fileIsDamaged_ = false;
    bool wasDamaged_ = false;
    /// The ids of removed books, in the order noted.
    QList<KeptId> keptIds_;
    /// Each record's element as it was last saved, so that a save only encodes what has changed.
    std::unordered_map<bs_mig::RecordPtr, QByteArray> elements_;
};

} // namespace bs
