#include "api/conversion.h"
#include "api/runtime.h"
#include "core/files.h"
#include "core/formats.h"
#include "local/book_import_handler.h"
#include "local/send_to.h"

#include <bookshelf/library.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

using namespace bs::dll;
namespace Content = bs::Content;
namespace SendTo = bs::SendTo;

namespace {

constexpr unsigned deepestScan = 5;

using TroubleCallback = void (*)(LibraryTrouble trouble, const char* path, int error);

std::atomic<TroubleCallback>& troubleCallback() {
    static std::atomic<TroubleCallback> callback = nullptr;
    return callback;
}

struct Import : HandleData, bs::BookImportHandler {
    using BookImportHandler::BookImportHandler;
};

Handle deleteBook(Engine& engine, const Location* location, bool returnLoan) {
    if (!location)
        return {};
    return engine.bookshelf.addOperation(
        HandleType::Deletion, engine.library.deleteBook(hostUrl(location->url), returnLoan),
        [](bool deleted) { return deleted ? CallbackType::BookDeleted : CallbackType::DeleteFailed; });
}

void logOpen(Engine::ProviderManager& providers, const Content::Book& book) {
    const Content::Location& location = book.locations.first();
    if (isLocalFile(location.url))
        providers.contentStatMap().logOpen(book, location, providers.userIdentity(book.contentProviderId));
}

Device* toDevice(RecordArena& arena, const SendTo::Drive& drive) {
    auto* device = arena.make<Device>();
    device->name = arena.copyString(drive.name);
    device->kind = drive.isOptical ? DeviceKind::Optical : DeviceKind::Removable;
    device->identifier = arena.copyString(drive.isOptical ? "cdrom" : drive.identifier());
    if (!drive.isOptical) {
        device->size = drive.size;
        device->freeSpace = drive.freeSpace;
    }
    return device;
}

CallbackType callbackOf(SendTo::CopyBookResult result) {
    if (result == SendTo::TargetExists)
        return CallbackType::AlreadyOnDevice;
    return result == SendTo::Ok ? CallbackType::CopiedToDevice : CallbackType::CopyToDeviceFailed;
}

} // namespace

Handle bs_getLocalBooks(const SearchQuery* query) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        if (!query)
            return {};
        const auto page = engine.library.getLocalBooks(query->pageNum);
        return addResult(HandleType::LocalBooks,
                         [&](RecordArena& arena) { return toSearchResult(arena, page.items, page.total); });
    });
}

SearchResult* bs_getLocalBooksResult(Handle handle) {
    return readResult<SearchResult>(__func__, handle, {HandleType::LocalBooks});
}

Handle bs_searchPath(const char* path, unsigned depth) {
    return withEngine(__func__, [&](Engine& engine) {
        const QString temporary = engine.configuration.userFolder(engine.configuration.tempDir);
        const Content::Store store{.playlistFolder = temporary.isEmpty() ? QDir::tempPath() : temporary};
        const auto convert = [](RecordArena& arena, const bs::Outcome<QList<Content::Book>>& found) {
            return toSearchResult(arena, found.result.toVector(), 1);
        };
        return engine.bookshelf.addRequest(HandleType::FolderScan,
                                           store.scan(hostPath(path), std::min(depth, deepestScan)), convert,
                                           CallbackType::SearchResult);
    });
}

BookImportProgress* bs_importBook(const Book* book, const Location* location) {
    return withEngine(__func__, [&](Engine& engine) -> BookImportProgress* {
        const auto value = book && location ? valueOf<Content::Book>(book->handle) : nullptr;
        if (!value)
            return nullptr;
        const auto import =
            std::make_shared<Import>(bs::ImportParam{*value, hostUrl(location->url), location->mimetype});
        const Handle handle = handles().add(HandleType::Import, import);
        import->progress().handle = handle;
        import->start(engine.library, [&engine, handle] {
            if (handles().find(handle))
                engine.bookshelf.callback(CallbackType::ImportProgress, handle);
    });
    return &import->progress();
});
}

void bs_abortImport(Handle handle) {
    withEngine(__func__, [&](Engine&) {
        if (const auto import = handles().find<Import>(handle))
            import->abort();
    });
}

Handle bs_deleteBook(const Location* location) {
    return withEngine(__func__, [&](Engine& engine) { return deleteBook(engine, location, true); });
}

Handle bs_deleteBookNoReturn(const Location* location) {
    return withEngine(__func__, [&](Engine& engine) { return deleteBook(engine, location, false); });
}

bool bs_updateLastRead(const char* bookId) {
    return withEngine(__func__, [&](Engine& engine) {
        const auto copies = engine.library.database().findBooks(bookId);
        if (!copies.isEmpty() && engine.providers())
            logOpen(*engine.providers(), copies.first());
        return engine.library.database().updateLastRead(bookId);
    });
}

BookHandle* bs_getLastRead() {
    return withEngine(__func__, [](Engine& engine) -> BookHandle* {
        const auto book = engine.library.database().getLastReadBook();
        if (!book)
            return nullptr;
        return addRecord(HandleType::LastRead, [&](RecordArena& arena) {
            auto* record = arena.make<BookHandle>();
            record->book = toRecord(arena, *book);
            return record;
        });
    });
}

bool bs_setBookMetaNvp(const char* bookId, const char* name, const char* value) {
    return withEngine(__func__,
                      [&](Engine& engine) { return engine.library.database().setMetaNvp(bookId, name, value); });
}

void bs_logBookOpened(Handle handle, OpenOutcome outcome, const char* mimeType, int loadMilliseconds,
                      bool screenReaderRunning) {
    const auto logType =
        outcome == OpenOutcome::Opened ? bs::ContentStats::LogOpenTime : bs::ContentStats::LogFailedOpenTime;
    // The value is taken now, because the host may release the handle before the engine's thread gets to it.
    const auto log = [&](const auto& content) {
        if (!content)
            return;
        postToEngine([=, type = QString(mimeType)] {
            withEngine(nullptr, [&](Engine& engine) {
                Engine::ProviderManager& providers = *engine.providers();
                providers.contentStatMap().logLoad(*content, logType, type,
                                                   providers.userIdentity(content->contentProviderId), loadMilliseconds,
                                                   screenReaderRunning);
            });
        });
    };
    log(valueOf<Content::Book>(handle));
    log(valueOf<Content::Magazine>(handle));
}

void bs_addBookmark(const char* bookId, const char* bookmarkId, const char* data) {
    withEngine(__func__, [&](Engine& engine) {
        if (!engine.bookmarks.set(bookId, bookmarkId, data))
            qWarning("A bookmark could not be saved");
    });
}

void bs_removeBookmark(const char* bookId, const char* bookmarkId) {
    withEngine(__func__, [&](Engine& engine) {
        if (!engine.bookmarks.remove(bookId, bookmarkId))
            qWarning("A bookmark could not be removed");
    });
}

Bookmark* bs_getBookmarks(const char* bookId) {
    return withEngine(__func__, [&](Engine& engine) {
        const bs::Bookmarks::BookmarkMap bookmarks = engine.bookmarks.bookmarks(bookId);
        QStringList ids = bookmarks.keys();
        std::reverse(ids.begin(), ids.end());
        const Handle list = addResult(HandleType::Bookmarks, [&](RecordArena& arena) {
            return linkedList(ids, [&](const QString& id) {
                auto* record = arena.make<Bookmark>();
                record->id = arena.copyString(id);
                record->data = arena.copyString(bookmarks[id]);
                return record;
            });
        });
        handles().release(std::exchange(engine.bookmarkLists[bookId], list));
        return recordOf<Bookmark>(list);
    });
}

DeviceHandle* bs_getSendToDevices() {
    return withEngine(__func__, [](Engine& engine) {
        QList<SendTo::Drive> drives = SendTo::drives();
        const auto optical =
            std::stable_partition(drives.begin(), drives.end(), std::not_fn(&SendTo::Drive::isOptical));
        if (!engine.configuration.has(Init_OpticalDrives))
            drives.erase(optical, drives.end());
        return addRecord(HandleType::Devices, [&](RecordArena& arena) {
            auto* record = arena.make<DeviceHandle>();
            record->devices = linkedList(drives, [&](const SendTo::Drive& drive) { return toDevice(arena, drive); });
            return record;
        });
    });
}

Handle bs_sendToDevice(const Device* device, const Location* location) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        const auto format = device && location ? Content::getFormat(location->mimetype) : std::nullopt;
        if (!format)
            return {};
        for (const SendTo::Drive& drive : SendTo::drives()) {
            if (drive.isOptical || drive.identifier() != device->identifier)
                continue;
            const auto copy = [path = hostUrl(location->url), folder = drive.folder, format] {
                return SendTo::copyBook(path, folder, *format);
            };
            return engine.bookshelf.addOperation(HandleType::DeviceCopy, bs::futureOf(copy), callbackOf);
        }
        return {};
    });
}

void bs::dll::tellLibraryTrouble(LibraryTrouble trouble, const QString& path, int error) {
    if (const TroubleCallback callback = troubleCallback().load())
        callback(trouble, QFile::encodeName(path).constData(), error);
}

const char* bs_typeOfFileNamed(const char* path) {
    return qts::mimeTypeTextForExtension(QFileInfo(QFile::decodeName(path)).suffix());
}

bool bs_libraryWasDamaged() {
    return withEngine(__func__, [](Engine& engine) { return engine.library.database().wasDamaged(); });
}

void bs_setLibraryTroubleCallback(void (*callback)(LibraryTrouble trouble, const char* path, int error)) {
    troubleCallback().store(callback);
    qts::setFileTroubleReporter([](const QString& path, lq::saved::Trouble trouble, int error) {
        tellLibraryTrouble(trouble == lq::saved::Trouble::Unreadable   ? LibraryTrouble::FileUnreadable
                           : trouble == lq::saved::Trouble::Recovered  ? LibraryTrouble::FileRecovered
                           : trouble == lq::saved::Trouble::Unwritable ? LibraryTrouble::FileUnwritable
                                                                       : LibraryTrouble::FileLost,
                           path, error);
    });
}
