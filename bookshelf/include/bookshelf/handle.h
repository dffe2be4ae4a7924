/// Handles name the engine's requests and results, and one host callback announces them. See bookshelf.h for the rules
/// that all functions share.
#pragma once

#include <cstdint>

namespace bs::dll {

enum class HandleType : int {
    None = 0, ///< The request did not start.
    ProviderList = 1,
    Book = 2,
    LastRead = 3,
    LocalBooks = 4,
    Search = 5,
    BookInfo = 6,
    BookDownload = 7,
    Devices = 8,
    Deletion = 9,
    DeviceCopy = 10,
    FileDownload = 11,
    Categories = 12,
    SubscribedMagazines = 13,
    Magazines = 14,
    MagazineList = 15,
    Magazine = 16,
    Issue = 17,
    IssueInfo = 18,
    IssueDownload = 19,
    FolderScan = 20,
    Message = 21,
    Bookmarks = 22,
    Import = 23,
    DebugString = 24,
    BookAction = 25,
};

/// Travels as one 64-bit value, with `id` in the low half. No id is handed out twice while the engine runs.
struct Handle {
    unsigned id = 0;
    HandleType type = HandleType::None;

    explicit operator bool() const { return type != HandleType::None; }
    friend bool operator==(Handle, Handle) = default;
};
static_assert(sizeof(Handle) == sizeof(std::uint64_t));

/// Where no handle is named, the callback carries none.
enum class CallbackType : int {
    InitComplete = 1,    ///< The engine is usable. An answer other than 0 shuts it down.
    ProvidersLoaded = 2, ///< ProviderList handle.
    ProvidersFailed = 3,
    LoginOk = 4,         ///< A fresh ProviderList handle.
    LoginFailed = 5,     ///< Follows a ShowMessage that gives the reason.
    SearchResult = 6,    ///< Search or FolderScan handle.
    BookInfo = 7,        ///< BookInfo handle.
    BookDownload = 8,    ///< BookDownload handle, at every change.
    BookDeleted = 9,     ///< Deletion handle.
    DeleteFailed = 10,   ///< Deletion handle.
    CopiedToDevice = 11, ///< DeviceCopy handle.
    CopyToDeviceFailed = 12,
    AlreadyOnDevice = 13,
    FileDownload = 14, ///< FileDownload handle, at every change.
    EnumHandle = 15,   ///< One handle of bs_enumHandles.
    ConnectivityProblems = 16,
    LostOnlineConnection = 17,
    RegainedOnlineConnection = 18,
    ProvidersRestarted = 19, ///< There is no provider list until ProvidersLoaded or ProvidersFailed.
    Categories = 20,         ///< Categories handle.
    Magazines = 21,          ///< SubscribedMagazines or Magazines handle.
    IssueInfo = 22,          ///< IssueInfo handle.
    IssueDownload = 23,      ///< IssueDownload handle, at every change.
    ShowMessage = 24,        ///< Message handle. The engine reads the answer when the callback returns.
    ImportProgress = 25,     ///< Import handle.
    DebugString = 26,        ///< DebugString handle, which the host releases.
    BookAction = 27,         ///< BookAction handle.
    SignedOut = 28, ///< A fresh ProviderList handle: a library turned down the sign-in of a request, which fails next.
};

/// Only the answer to InitComplete matters.
using CbResult = std::int64_t;

/// Runs on the engine's thread and may call any function of the engine.
using Callback = CbResult (*)(CallbackType type, Handle handle);

} // namespace bs::dll

extern "C" {

/// From any thread: frees the handle's records and the handles inside them. A handle that is not live is ignored.
/// Always true. Releasing a download does not abort it; releasing an import aborts it.
bool bs_releaseHandle(bs::dll::Handle handle);

/// Raises EnumHandle for every live handle in order of id and, if asked, for every released id with the type None.
void bs_enumHandles(bool includeReleased);
}
