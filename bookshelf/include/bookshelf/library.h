/// The local library: listing, importing and deleting books, and what is kept about them. See bookshelf.h for the rules
/// that all functions share.
#pragma once

#include <bookshelf/records.h>

namespace bs::dll {

/// A page with fewer books is the last.
inline constexpr int localPageSize = 10;

enum class OpenOutcome : int { Opened = 1, Failed = 2 };

/// What the library found wrong with the reader's files, as `bs_setLibraryTroubleCallback` tells it.
enum class LibraryTrouble : int {
    /// A file that it keeps (the book database, a book's bookmarks) is there, but the system would not give its bytes,
    /// for the reason `error` (an `errno`). It is not damaged: it stays as it is, and nothing is written over it until
    /// it is read again.
    FileUnreadable = 1,
    /// Every book that the library lists is gone from its folder, `path`, at once, as when the disk that holds the
    /// folder is not mounted. The library keeps their records, so that they are back once the folder is.
    BooksFolderEmpty = 2,
    /// A file that it keeps (the settings with the libraries' sign-ins, the list of libraries) was damaged and is set
    /// aside at `path`; what it held came from its previous good copy, so the last change may be missing.
    FileRecovered = 3,
    /// The same with no good copy before it: what the file held is not read.
    FileLost = 4,
    /// A file that it keeps (the newspapers' database) can be read, but the system will not let it or its folder be
    /// written, for the reason `error`: what changes is not kept.
    FileUnwritable = 5,
};

} // namespace bs::dll

extern "C" {

/// The type by which the library knows a file of this name that it finds by itself, as it is imported: "text/plain"
/// for "notes.txt", before anything of it is read; "application/octet-stream" for a name that it does not know. The
/// text lasts as long as the program.
const char* bs_typeOfFileNamed(const char* path);

/// One page of the library, the most recently read or added book first. Only the query's `pageNum` is read. The page
/// can be read at once: there is no callback.
bs::dll::Handle bs_getLocalBooks(const bs::dll::SearchQuery* query);
bs::dll::SearchResult* bs_getLocalBooksResult(bs::dll::Handle handle);

/// Looks for books in a file, or in a folder down to `depth` levels (at most 5), and raises SearchResult.
bs::dll::Handle bs_searchPath(const char* path, unsigned depth);

/// Copies a book that bs_searchPath found into the library, leaving the source untouched. Raises ImportProgress until
/// the status is Added or Failed.
bs::dll::BookImportProgress* bs_importBook(const bs::dll::Book* book, const bs::dll::Location* location);

/// The import ends as Failed, unless its files have all been copied.
void bs_abortImport(bs::dll::Handle handle);

/// Deletes one copy of a book of the library, and raises BookDeleted or DeleteFailed. A loan is then returned to its
/// provider.
bs::dll::Handle bs_deleteBook(const bs::dll::Location* location);

/// The same without returning a loan.
bs::dll::Handle bs_deleteBookNoReturn(const bs::dll::Location* location);

/// Notes that a book is being read now. False when the library has no such book.
bool bs_updateLastRead(const char* bookId);

/// The first book while none has been read, and null for an empty library. The host releases the record's handle.
bs::dll::BookHandle* bs_getLastRead(void);

/// From any thread: sets a metadata pair of a book of the library. False when it has no such book.
bool bs_setBookMetaNvp(const char* bookId, const char* name, const char* value);

/// From any thread: adds the opening of a book or a magazine, given by its record's handle, to the usage statistics.
void bs_logBookOpened(bs::dll::Handle handle, bs::dll::OpenOutcome outcome, const char* mimeType, int loadMilliseconds,
                      bool screenReaderRunning);

/// Adds a bookmark to a book, or replaces the data of the one with that id.
void bs_addBookmark(const char* bookId, const char* bookmarkId, const char* data);
void bs_removeBookmark(const char* bookId, const char* bookmarkId);

/// A book's bookmarks in descending order of their ids as texts; null when it has none. The list lasts until the next
/// call for the same book.
bs::dll::Bookmark* bs_getBookmarks(const char* bookId);

/// Whether the book database was damaged when the library was opened: it was set aside, what could be read of it and of
/// its previous good copy was kept, and the books in the folder that it no longer listed are being added again.
bool bs_libraryWasDamaged(void);

/// Called on the engine's threads as each trouble is found, once for each until it has been mended; the path is valid
/// only during the call. Set before bs_initialize to hear of the book database. Null stops it.
void bs_setLibraryTroubleCallback(void (*callback)(bs::dll::LibraryTrouble trouble, const char* path, int error));

/// The drives that a book can be copied to. The host releases the record's handle.
bs::dll::DeviceHandle* bs_getSendToDevices(void);

/// Copies a local book to a removable drive, and raises CopiedToDevice, CopyToDeviceFailed or AlreadyOnDevice.
bs::dll::Handle bs_sendToDevice(const bs::dll::Device* device, const bs::dll::Location* location);
}
