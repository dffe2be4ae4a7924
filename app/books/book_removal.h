/// Taking a book off the bookshelf. It belongs to the main thread.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// Asks the reader first.
void confirmRemovalOf(BookPtr book, Removal removal);

/// Ends in the notification bookRemoved, or in an alert.
void removeFromShelf(BookPtr book, Removal removal);

} // namespace lq
