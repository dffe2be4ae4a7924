/// The ways from one part of the application to another. They belong to the main thread.
#pragma once

#include "library/book_detail_model.h"
#include "library/library_routes.h"
#include "reader/reading_source.h"

namespace lq {

void showMyBooks();
void showMyTexts();

/// Lets the reader choose a file, which is imported and opened.
void chooseBookToOpen();

/// Opens the book in the reading screen, or hands a link or a file that the reader cannot show to the desktop.
void showReaderWithBook(BookPtr book);
/// The same for a book that has just been imported, which is taken off the bookshelf again if it fails to open.
void showImportedBook(BookPtr book);
/// Whether showReaderWithBook opens the reading screen, rather than saying that the book is not here or handing it on.
bool opensInReader(const Book& book);
/// Keeps the present screens for the way back.
void showReader(ReadingSource source);

void showBookDetailWithBook(BookPtr book, const DetailContext& context = {});

void showRecentBookNotAvailable();
void showDownloadFailed();

} // namespace lq
