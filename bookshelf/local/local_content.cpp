#include "local/local_content.h"

#include "core/file_names.h"
#include "core/files.h"
#include "local/async.h"
#include "local/disk.h"
#include "local/edition_id.h"
#include "local/folder_scan.h"
#include "local/html_pictures.h"
#include "local/start_file.h"
#include "local/store.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace bs {
namespace {

constexpr std::chrono::minutes statusInterval{1};
constexpr int pageSize = ContentProvider::SearchQuery::defaultPageSize;

QStringList missingAmong(QStringList paths) {
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    paths.erase(std::remove_if(paths.begin(), paths.end(), exists), paths.end());
    return paths;
}

/// A book of the reader's own kept under an id that libraries written before gave it, which cannot be derived from the
/// book again once its record is gone: removing it leaves a note of the id, which the edition's digest does not need.
bool holdsEarlierId(const Content::Book& book) {
    return book.contentProviderId == ownFilesProviderId &&
           earlierIdsOf(book, book.locations.first().mimetype).contains(book.id);
}

bool hasFieldsOf(const Content::Book& stored, const Content::Book& book) {
    return stored.title == book.title && stored.author == book.author && stored.edition == book.edition &&
           stored.language == book.language;
}

/// The digest by which the host knows a file that the reader adds again, as its import of a single file records it:
/// the MD5 of the file's bytes, which the library's copy shares.
void addImportDigest(Content::Book& book) {
    if (book.locations.isEmpty())
        return;
    const lq::BookFile file = qts::openReaderFile(book.locations.first().url);
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (file.readThrough([&](std::string_view block) {
            digest.addData(block.data(), static_cast<int>(block.size()));
            return true;
        }))
        book.addMetaNvp("import_md5", digest.result().toHex());
}

/// A file that a markup book shows from the folder which its import made for it is a part of that book, though a scan
/// of the library finds a book in it too.
void removePartsOfMarkupBooks(QList<Content::Book>& found, const QString& library) {
    QSet<QString> parts;
    for (const Content::Book& book : found) {
        const QString path = QDir::cleanPath(book.locations.value(0).url);
        const auto format = Content::getFormat(book.locations.value(0).mimetype);
        if (!format || !showsFilesOfItsFolder(*format) || parts.contains(path))
            continue;
        const OwnFolder own = ownFolderOf(path, library);
        for (const QString& shown : own.shown)
            parts.insert(QDir::cleanPath(QDir(own.folder).filePath(shown)));
    }
    const auto isPart = [&](const Content::Book& book) {
        return parts.contains(QDir::cleanPath(book.locations.value(0).url));
    };
    found.erase(std::remove_if(found.begin(), found.end(), isPart), found.end());
}

} // namespace

LocalContent::LocalContent() {
    connect(&statusTimer_, &QTimer::timeout, this, &LocalContent::checkLocalBooksStatus);
}

void LocalContent::initDatabase(const QString& folder, const QString& dbFileBase) {
    directory_ = QDir(folder).absolutePath();
    toldFolderEmpty_ = false;
    db_.Init(dbFileBase, directory_);
    removeStaleScratchFolders(directory_);
    if (db_.wasDamaged())
        addUnlistedBooks();
    checkLocalBooksStatus();
    statusTimer_.start(statusInterval);
}

void LocalContent::saveDatabase() {
    // Their files are already on their way into this folder, so their records belong in this database.
    while (!imports_.empty())
        OnPreImportDone(imports_.begin()->first);
    statusTimer_.stop();
    db_.saveAndClear();
    directory_.clear();
}

ContentProvider::SearchResult LocalContent::getLocalBooks(int pageNum) const {
    ContentProvider::SearchResult page{.total = pageNum};
    if (pageNum >= 1)
        page.items = db_.getLocalBooks(static_cast<std::size_t>(pageNum - 1) * pageSize, pageSize).toVector();
    return page;
}

qts::FuturePtr<ImportReturnStatus> LocalContent::importBook(const ImportParam& param) {
    const unsigned id = nextImportId_++;
    const auto work = runInPool(
        this, [param, folder = directory_, claimed = claimedNames()] { return preImport(param, folder, claimed); },
        [this, id](const auto&) { OnPreImportDone(id); });
    const auto future = qts::makeFuture<ImportReturnStatus>({param.book, param.mimeType});
    imports_.emplace(id, Import{work, future, param.isOwnFile});
    return future;
}

void LocalContent::OnPreImportDone(unsigned importId) {
    const auto entry = imports_.extract(importId);
    if (!entry)
        return;
    const auto& [work, future, isOwnFile] = entry.mapped();
    std::optional<MovedBook> moved = work.get();
    if (moved && isOwnFile)
        moved->book.id = ownFileId(moved->book, moved->location.mimetype);
    const auto added = moved ? db_.addBook(moved->book, moved->location) : std::nullopt;
    if (added) {
        future->result = {*added, moved->location.mimetype, ImportReturnStatus::Added};
        emit OnBookAdded(*added);
    } else {
        future->result.status = ImportReturnStatus::Failed;
        if (moved)
            Content::Store{directory_}.removeContent({moved->root});
    }
    future->complete(false);
}

/// Looked up on the one thread that adds books, so that the shelf cannot change while it is read. A record whose file
/// went missing still tells which edition its id belongs to, and the note left by the removal of an edition under an
/// earlier id does, so that edition gets its place back when it is added again. Each tells it by the edition's fields
/// too, as earlier ids are shared by editions whose fields divide the same letters differently.
QString LocalContent::ownFileId(const Content::Book& book, const QString& form) const {
    return editionId(book, form, [&](const QString& id) {
        const auto isThisEdition = [&](const Content::Book& stored) {
            return stored.id == id && stored.contentProviderId == ownFilesProviderId &&
                   stored.locations.first().mimetype == form && hasFieldsOf(stored, book);
        };
        return std::ranges::any_of(db_.findBooks(id), isThisEdition) ||
               std::ranges::any_of(db_.getDeletedBooks(), isThisEdition) || db_.isKeptId(id, book, form);
    });
}

qts::FuturePtr<bool> LocalContent::deleteBook(const QString& path, bool returnLoan) {
    const auto book = db_.getBookByPath(path);
    if (!book)
        return qts::resolvedFuture(false);

    if (returnLoan && !book->metaValue("Expires").isEmpty())
        db_.MarkBooksAsDeleted({path});
    else
        db_.removeBook(path, holdsEarlierId(*book));

    const QString files = filesOf(book->locations.first());
    // A book whose files went missing leaves the shelf with its record.
    const auto removal =
        QFileInfo::exists(files) ? Content::Store{directory_}.removeContent({files}) : qts::resolvedFuture(true);
    whenEnded(removal, this, [this, book, returnLoan](const Outcome<bool>& outcome) {
        if (outcome.result && returnLoan)
            emit OnBookDeleted(book->contentProviderId, book->localId);
    });
    return removal;
}

/// The one file or folder to remove for a book whose record is already gone. For a book that is a folder, that is the
/// outermost folder around its start file that lies inside the library and holds no other book. A markup file owns its
/// folder only where that is the one which its import made for it and what it shows; a file that was added alone may
/// stand beside what is not its own.
QString LocalContent::filesOf(const Content::Location& location) const {
    QString files = QDir::cleanPath(location.url);
    const Content::Format format = Content::getFormat(location.mimetype).value_or(Content::Format());
    const bool isFolder = isFolderBook(format, files);
    if (!isFolder && !showsFilesOfItsFolder(format))
        return files;

    const QStringList otherBooks = db_.getBookPaths();
    const auto holdsAnotherBook = [&](const QString& folder) {
        return std::ranges::any_of(otherBooks, [prefix = folder + '/'](const QString& other) {
            return QDir::cleanPath(other).startsWith(prefix);
        });
    };
    if (!isFolder) {
        const QString folder = folderOfItsOwn(files, directory_);
        return folder.isEmpty() || holdsAnotherBook(folder) ? files : folder;
    }
    for (QString folder = QFileInfo(files).path(); isStrictlyInside(folder, directory_) && !holdsAnotherBook(folder);
         folder = QFileInfo(folder).path())
        files = folder;
    return files;
}

void LocalContent::checkLocalBooksStatus() {
    for (const Content::Book& book : db_.getDeletedBooks())
        emit OnBookDeleted(book.contentProviderId, book.localId);

    for (const Content::Book& book : db_.getExpiredBooks()) {
        if (const QString path = book.locations.first().url; !path.isEmpty()) {
            deleteBook(path, true);
            emit OnBookDeleted(book.contentProviderId, book.localId);
        }
    }
    sweepMissingFiles();
}

void LocalContent::sweepMissingFiles() {
    // A book whose file went missing stays on the shelf, which lists it as missing until the reader finds its file or
    // removes it. A second look, because a book may have been added while the pool was looking.
    runInPool(
        this, [paths = db_.getBookPaths()] { return missingAmong(paths); },
        [this](const QStringList& missing) {
            const QStringList gone = missingAmong(missing);
            // A reader does not lose every book at once: a folder without one of them is a disk that is not mounted.
            if (gone.isEmpty() || gone.size() != db_.getBookPaths().size())
                toldFolderEmpty_ = false;
            else if (!std::exchange(toldFolderEmpty_, true))
                emit booksFolderLooksEmpty(directory_);
        });
}

QSet<QString> LocalContent::claimedNames() const {
    QSet<QString> claimed;
    const QDir library(directory_);
    for (const QString& path : db_.getBookPaths())
        claimed.insert(library.filePath(library.relativeFilePath(path).section('/', 0, 0)));
    return claimed;
}

void LocalContent::addUnlistedBooks() {
    // Each book is a file or a folder in the library folder, and a DAISY book's start file may lie a level deeper.
    constexpr unsigned bookDepth = 2;
    runInPool(
        this,
        [folder = directory_] {
            QList<Content::Book> found = Content::scanFolder(folder, bookDepth, QString());
            removePartsOfMarkupBooks(found, folder);
            for (Content::Book& book : found)
                addImportDigest(book);
            return found;
        },
        [this, folder = directory_](const QList<Content::Book>& found) {
            if (directory_ != folder)
                return;
            QSet<QString> listed;
            for (const QString& path : db_.getBookPaths())
                listed.insert(QDir::cleanPath(path));
            for (Content::Book book : found) {
                if (book.locations.isEmpty())
                    continue;
                const Content::Location location = book.locations.first();
                const QString path = QDir::cleanPath(location.url);
                // What is on its way in or out of the library, in its hidden folders, is no book of it yet.
                const QString inside = QDir(directory_).relativeFilePath(path);
                if (listed.contains(path) || inside.startsWith('.') || inside.contains("/."))
                    continue;
                book.contentProviderId = ownFilesProviderId;
                book.id = ownFileId(book, location.mimetype);
                if (const auto added = db_.addBook(book, location)) {
                    listed.insert(path);
                    emit OnBookAdded(*added);
                }
            }
        });
}

void LocalContent::OnBookExpired(const QString& contentProviderID, const QString& bookLocalID) {
    for (const Content::Book& book : db_.findLoan(contentProviderID, bookLocalID))
        deleteBook(book.locations.first().url, true);
}

void LocalContent::OnBookReturned(const QString& contentProviderID, const QString& bookLocalID) {
    db_.removeReturnedBook(contentProviderID, bookLocalID);
}

} // namespace bs
