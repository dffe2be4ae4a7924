/// Taking a book off the bookshelf. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// Asks the reader first.
void confirmRemovalOf(BookPtr book, Removal removal);

/// Ends in the notification bookRemoved, or in an alert.
void removeFromShelf(BookPtr book, Removal removal);

/// Shows and says that the library has taken the book back.
void tellReturned(const Book& book);

} // namespace lq
