/// Keeps each book's bookmarks, opaque texts of the host, in one XML file. The interface owns it, on the bookshelf
/// thread.
#pragma once

#include <QMap>
#include <QString>

namespace bs::Bookmarks {

/// Each bookmark's data, by its id.
using BookmarkMap = QMap<QString, QString>;

class BookmarkStore {
public:
    /// Creates the folder. The first time, it keeps a copy of each file in it as it stands, since a book whose file had
    /// a name that other books shared finds its bookmarks there.
    explicit BookmarkStore(const QString& folder);

    /// Those of the file's previous good copy when it is damaged or cannot be read; empty when neither serves.
    BookmarkMap bookmarks(const QString& bookId) const;

    /// False when the file could not be written. A damaged one is first kept under another name; one that the system
    /// will not give is left as it is, and not written.
    bool set(const QString& bookId, const QString& id, const QString& data);
    bool remove(const QString& bookId, const QString& id);

private:
    void keepEarlierFiles() const;
    /// The book's own file, whatever its id holds.
    QString bookmarkFilePath(const QString& bookId) const;
    template <class Change>
    bool change(const QString& bookId, Change apply);

    QString folder_;
};

} // namespace bs::Bookmarks
