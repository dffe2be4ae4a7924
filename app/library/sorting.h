/// The orders in which books and libraries are listed. They ask the data-sync client, and so belong to the main thread.
/// Texts are compared in lower case, code point by code point, and equal entries keep their order.
#pragma once

#include "library/records.h"

namespace lq {

enum class SortType { LastRead, Title, Author };

Books sortBooksBySorting(const Books& books, SortType type);
/// Most recently read first, as the bookshelf engine's own dates tell, and only without them as data sync does. A book
/// of which nothing is known comes last.
Books sortLastRead2(const Books& books);

/// The reader's own libraries, then the default ones, then the rest, each by name.
Libraries sortLibraries(const Libraries& libraries);

Magazines getLibraryMagazinesWithout(Magazines magazines, const Magazines& unwanted);

} // namespace lq
