/// The records that the engine hands to its host. They belong to the engine, and last until the handle that they were
/// reached from is released. Lists are linked through `next`. The fields of a running download or import are atomic, so
/// that any thread may watch them.
#pragma once

#include <bookshelf/handle.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace bs::dll {

/// One place where a book or an issue can be had.
struct Location {
    const char* mimetype = nullptr;
    const char* url = nullptr; ///< A file's path for what is in the library.
    bool exists = false;       ///< `url` named a file of this machine when the record was made.
    unsigned size = 0;         ///< Bytes.
    Location* next = nullptr;
};

struct MetaNvp {
    const char* name = nullptr;
    const char* value = nullptr;
    MetaNvp* next = nullptr;
};

struct RenderInfo {
    const char* name = nullptr;
    const char* value = nullptr;
    RenderInfo* next = nullptr;
};

/// The actions of bs_doBookAction, which are also the bits of `Book::extra`. Each provider defines 1, 2, 4 and 8.
enum BookAction : int { Action_Borrow = 1, Action_Return = 2, Action_Assign = 16, Action_Unassign = 32 };

struct Book {
    const char* id = nullptr; ///< Equal for the same title wherever it is found.
    const char* title = nullptr;
    const char* author = nullptr;
    const char* edition = nullptr;
    const char* language = nullptr;
    const char* contentProviderId = nullptr;
    Location* locations = nullptr;
    bool downloaded = false; ///< At least one location exists.
    const char* localId = nullptr;
    const char* thumbnailUrl = nullptr;
    const char* description = nullptr;
    MetaNvp* metaNvp = nullptr;
    Handle handle; ///< Stands for the book in the functions that take one.
    Book* next = nullptr;
    unsigned extra = 0; ///< The actions that the provider offers.
};

struct BookHandle {
    Book* book = nullptr;
    Handle handle;
};

struct Category {
    const char* name = nullptr;
    const char* filter = nullptr; ///< The `categoryFilter` of a search in this category.
    RenderInfo* renderInfo = nullptr;
    Category* children = nullptr;
    Category* next = nullptr;
};

enum class LoginStatus : int { NotNeeded = 0, SignedOut = 1, SignedIn = 2, Remembered = 3 };
enum class ProviderKind : int { Other = 0, Books = 1, Magazines = 2 };

/// One library service.
struct ContentProvider {
    const char* id = nullptr;
    const char* name = nullptr;
    bool defaultEnabled = false;
    LoginStatus loginStatus = LoginStatus::NotNeeded;
    const char* userName = nullptr; ///< Null unless credentials are remembered.
    ContentProvider* next = nullptr;
    Category* categories = nullptr; ///< The root, whose render information holds the provider's settings.
    ProviderKind kind = ProviderKind::Other;
    /// Signs in with an access token: the user name "**SET_TOKEN**" and the token as the password.
    bool signsInWithToken = false;
};

/// Filled and owned by the host.
struct SearchQuery {
    const ContentProvider* contentProvider = nullptr;
    const char* categoryFilter = nullptr;
    const char* searchString = nullptr;
    const char* advSearchFilter = nullptr;
    int pageNum = 1; ///< Counted from 1.
    int sort = 0;    ///< Not read.
};

struct SearchResult {
    int count = 0;
    int pageNum = 0; ///< -1 when the search was cancelled or timed out.
    Book* books = nullptr;
    /// Why no page came, in words for the reader, when the engine knows: the library sent more than a catalogue holds,
    /// or stopped answering. Null otherwise.
    const char* message = nullptr;
};

enum class DownloadState : int { Created = 0, Transferring = 2, Importing = 3, Complete = 4, Aborted = 5, Failed = 6 };

struct BookDownload {
    std::atomic<Book*> book = nullptr; ///< Once complete, the new local book.
    Location* location = nullptr;
    Handle handle;
    std::atomic<DownloadState> state = DownloadState::Created;
    std::atomic<double> progress = 0;           ///< From 0 to 1.
    std::atomic<const char*> message = nullptr; ///< Why it failed, when that is known.
};

struct FileDownload {
    const char* url = nullptr;
    const char* outputPath = nullptr;
    Handle handle;
    std::atomic<DownloadState> state = DownloadState::Created;
    std::atomic<double> progress = 0;
    std::atomic<const char*> message = nullptr;
};

enum class DeviceKind : int { Optical = 17, Removable = 35 };

struct Device {
    const char* name = nullptr;
    std::uint64_t size = 0;
    std::uint64_t freeSpace = 0;
    const char* identifier = nullptr;
    Device* next = nullptr;
    DeviceKind kind = DeviceKind::Removable;
};

struct DeviceHandle {
    Device* devices = nullptr;
    Handle handle;
};

struct Issue {
    const char* id = nullptr;
    const char* name = nullptr;
    const char* edition = nullptr;
    const char* publicationDate = nullptr; ///< ISO 8601: the provider's own clock values, labelled as UTC.
    bool downloaded = false;
    Handle handle;
    Location* locations = nullptr;
    MetaNvp* metaNvp = nullptr;
    Issue* next = nullptr;
};

struct Magazine {
    const char* id = nullptr;
    const char* name = nullptr;
    const char* language = nullptr;
    const char* contentProviderId = nullptr;
    const char* user = nullptr;
    bool subscribed = false;
    bool autoDownload = false; ///< False when the library imposes the subscription, which then cannot be ended.
    Handle handle;
    MetaNvp* metaNvp = nullptr;
    Issue* issues = nullptr;
    Magazine* next = nullptr;
};

struct IssueDownload {
    Magazine* magazine = nullptr;
    Issue* issue = nullptr;
    Location* location = nullptr;
    std::atomic<Location*> storedLocation = nullptr; ///< Set before the state becomes Complete.
    std::atomic<DownloadState> state = DownloadState::Transferring;
    std::atomic<double> progress = 0;
    std::atomic<const char*> message = nullptr;
    Handle handle;
    std::atomic<const char*> storedPath = nullptr; ///< The file to open. Set before the state becomes Complete.
};

struct BookActionResult {
    int action = 0;   ///< The action carried out; 1 when the request was cancelled.
    int followUp = 0; ///< 1 when the library carried it out, 2 or 3 for its other answers, 0 without one.
    const char* message = nullptr;
};

enum MessageKind : int {
    Message_Information = 0,
    /// The one parameter's name is "1" for wrong credentials, "3" when blocked, or "0" for another refusal, after each
    /// of which the remembered credentials are forgotten. They are kept after "2", an outage (no answer in time, none
    /// at all, or one that did not come from the library), and after "4", a library that this version cannot sign in
    /// to, whose text says so.
    Message_FailedLogin = 2,
    /// The host selects one of a book's variants, and the parameter "Confirm".
    Message_ChooseGroup = 3,
    /// Each choice is followed by a parameter for typed text. The host selects what it chose, and releases the handle.
    Message_Input = 4,
    /// The host sets `answer` to the index of an organisation member.
    Message_ChooseMember = 5,
};

/// The bytes that the host may write into a typed-text parameter of Message_Input, with the terminating zero.
inline constexpr std::size_t messageInputSize = 160;

struct MessageParam {
    const char* name = nullptr;
    char* value = nullptr;
    bool selected = false;
    MessageParam* next = nullptr;
};

struct Message {
    const char* title = nullptr;
    const char* text = nullptr;
    MessageKind kind = Message_Information;
    MessageParam* params = nullptr;
    std::int64_t answer = 0; ///< Negative declines.
};

struct Bookmark {
    const char* id = nullptr;
    const char* data = nullptr;
    Bookmark* next = nullptr;
};

enum class ImportStatus : int { Created = 0, Started = 1, Copying = 2, Copied = 3, Added = 4, Failed = 5 };

struct BookImportProgress {
    Handle handle;
    std::atomic<int> total = 0; ///< Files to copy.
    std::atomic<int> index = 0; ///< Files copied.
    std::atomic<ImportStatus> status = ImportStatus::Created;
};

} // namespace bs::dll
