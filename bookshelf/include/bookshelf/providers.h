/// The library services: signing in, browsing, searching and downloading. Requests do not start while the engine is
/// offline. See bookshelf.h for the rules that all functions share.
#pragma once

#include <bookshelf/records.h>

extern "C" {

/// The list of a ProvidersLoaded or LoginOk callback.
bs::dll::ContentProvider* bs_getContentProviders(bs::dll::Handle handle);

/// Starts a login, which ends in LoginOk, or in ShowMessage and LoginFailed. With `user` and `password` both null it
/// signs out at once instead, forgets the remembered credentials and updates the record; false when the provider
/// refuses.
bool bs_login(bs::dll::ContentProvider* provider, const char* user, const char* password, bool remember);

/// Starts a login with the remembered credentials. False when there are none.
bool bs_loginCached(const bs::dll::ContentProvider* provider);

/// Requests the categories below a dynamic menu's entry, and raises Categories. A category that asks for input raises
/// ShowMessage first, and Categories then carries the handle of the last request of the chain.
bs::dll::Handle bs_getUpdatedCategories(const bs::dll::ContentProvider* provider, const char* menuId);
/// Null until the request has ended. A category that asked for input stays under the handle that asked for it, so a
/// host can tell which of its requests went on to ask.
bs::dll::Category* bs_getUpdatedCategoriesResult(bs::dll::Handle handle);

/// Searches for at most 250 characters, and raises SearchResult. Local copies add their locations and pairs to a
/// result.
bs::dll::Handle bs_search(const bs::dll::SearchQuery* query);

/// The result of bs_search or bs_searchPath; null until its callback.
bs::dll::SearchResult* bs_getSearchResult(bs::dll::Handle handle);

/// Whether a search or a request for book information ended by its time-out. True for any other handle.
bool bs_getRequestTimedOut(bs::dll::Handle handle);

/// Why a request ended without its result, such as a menu that did not come, in words for the reader when the engine
/// knows: the library sent more than a catalogue holds, or stopped answering. Null otherwise, and for a handle that is
/// no request. The text lives as long as the handle.
const char* bs_getRequestFailure(bs::dll::Handle handle);

/// Requests a book's full details, and raises BookInfo.
bs::dll::Handle bs_getBookInfo(bs::dll::Handle book);
bs::dll::Book* bs_getBookInfoResult(bs::dll::Handle handle);

/// Carries out a bs::dll::BookAction, and raises BookAction. It may first raise ShowMessage from inside the call.
bs::dll::Handle bs_doBookAction(bs::dll::Handle book, int action);
bs::dll::BookActionResult* bs_getBookActionResult(bs::dll::Handle handle);

/// Downloads one of a book's locations into the library. It may first raise ShowMessage from inside the call, and it
/// raises BookDownload before it returns and at every change.
bs::dll::Handle bs_download(bs::dll::Handle book, bs::dll::Location* location);

/// From any thread.
bs::dll::BookDownload* bs_getBookDownload(bs::dll::Handle handle);

/// Fetches any address into a file. Raises FileDownload before it returns and at every change.
bs::dll::Handle bs_queueFileDownload(const char* url, const char* outputPath);
bs::dll::FileDownload* bs_getFileDownload(bs::dll::Handle handle);

/// Aborts a book, file or issue download, which reports that through its own callback.
void bs_abortDownload(bs::dll::Handle handle);

/// Returns a loan to its provider, leaving the local copy alone. True when the provider took the request.
bool bs_returnBook(bs::dll::Handle book);
}
