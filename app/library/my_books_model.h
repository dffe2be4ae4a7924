/// The books of My Books: those on this device, those being downloaded, and those read lately on the reader's other
/// devices. It belongs to the main thread.
#pragma once

#include "library/sorting.h"

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

namespace lq {

/// Lists each book once. A streamed copy gives way to any other.
Books mergeBooks(const Books& recent, const Books& local, const Books& downloading);

/// The books whose title or author holds the text, in any case; all of them for an empty text.
Books searchBooksWithSearchText(Books books, const std::string& text);

/// The reader's choice, which is remembered.
SortType storedSortType();
void storeSortType(SortType type);

class MyBooksModel : public sigc::trackable {
public:
    /// Fetches the books again, and then sends `updated`. Calls that come meanwhile are served by one more fetch.
    void updateData();
    sigc::signal<void()> updated;

    const Books& dataSource() const { return dataSource_; }

private:
    void findRecentBooks();
    void finishUpdate();

    Books dataSource_;
    Books recent_;
    /// The recent books that `recent_` was last made for.
    std::vector<std::string> recentIds_;
    bool isUpdating_ = false;
    bool askedAgain_ = false;
};

} // namespace lq
