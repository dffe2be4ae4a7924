#include "api/downloads.h"

#include "api/conversion.h"
#include "core/book_download.h"
#include "core/files.h"
#include "local/async.h"
#include "local/book_check.h"
#include "local/start_file.h"

namespace bs::dll {
namespace {

using Transfer = bs::FileDownload;

template <class Record>
constexpr CallbackType callbackFor = std::is_same_v<Record, BookDownload>    ? CallbackType::BookDownload
                                     : std::is_same_v<Record, IssueDownload> ? CallbackType::IssueDownload
                                                                             : CallbackType::FileDownload;

/// A change that sets the state, with the progress that goes with a finished transfer.
auto becomes(DownloadState state) {
    return [state](auto& record, RecordArena&) {
        if (state == DownloadState::Importing || state == DownloadState::Complete)
            record.progress = 1;
        record.state = state;
    };
}

constexpr char notStored[] =
    "The downloaded book could not be added to the library. Please check that the disk has room, and try again.";

constexpr char unreadable[] = "The library sent the book in a format that cannot be read here.";

/// A download of one file, which is ours to remove once it has failed.
bool isSingleFile(const ImportParam& param) {
    const auto format = Content::getFormat(param.mimeType);
    return QFileInfo(param.sourcePath).isFile() && !(format && isFolderBook(*format, param.sourcePath));
}

QString whyNotAdded(const ImportParam& param) {
    return Content::getFormat(param.mimeType) ? notStored : unreadable;
}

bool hasEnded(DownloadState state) {
    return state == DownloadState::Complete || state == DownloadState::Aborted || state == DownloadState::Failed;
}

/// What the reader made of a book, as the application stores it: how far it was read and listened to. What the
/// application learnt of the file itself is learnt again from the new one.
constexpr const char* readersValues[] = {"_ReadingProgress", "_AudioProgress"};

/// The book as it is to be stored in place of its copies, with the reader's values that it lacks taken from them: the
/// copy that it replaces, in the same form, first.
Content::Book withReadersValues(Content::Book book, const QList<Content::Book>& copies) {
    QList<Content::Book> ordered;
    for (const Content::Book& copy : copies) {
        if (copy.metaValue("org_mimetype") == book.metaValue("org_mimetype"))
            ordered.prepend(copy);
        else
            ordered.append(copy);
    }
    for (const char* name : readersValues) {
        const auto has = [name = QString(name)](const Content::Book& one) {
            return std::ranges::count(one.metaNvp, name, &Content::MetaNvp::first) > 0;
        };
        const auto source = std::ranges::find_if(ordered, has);
        if (!has(book) && source != ordered.end())
            book.addMetaNvp(name, source->metaValue(name));
    }
    return book;
}

} // namespace

/// Changes are made and announced from the event loop, in order. The host thus sees every state, and never runs inside
/// a download's own signal.
template <class Record, class Change>
void Downloads::update(Handle handle, Change change) {
    post(this, [this, handle, change] {
        const auto result = handles().find<Result<Record>>(handle);
        if (!result || hasEnded(result->record->state))
            return;
        change(*result->record, *result);
        bookshelf_.callback(callbackFor<Record>, handle);
    });
}

template <class Record>
void Downloads::follow(Handle handle, Transfer* download) {
    const auto onProgress = [this, handle](Transfer*, double progress) {
        update<Record>(handle, [progress](Record& record, RecordArena&) {
            record.progress = progress;
            record.state = DownloadState::Transferring;
        });
    };
    const auto onFailed = [this, handle](Transfer* failed) {
        update<Record>(handle, [message = failed->errorMessage](Record& record, RecordArena& arena) {
            record.message = arena.copyStringOrNull(message);
            record.state = DownloadState::Failed;
        });
    };
    const auto transferred = std::is_same_v<Record, FileDownload> ? DownloadState::Complete : DownloadState::Importing;

    transfers_.emplace(handle.id, download);
    connect(download, &QObject::destroyed, this, [this, handle] { transfers_.erase(handle.id); });
    connect(download, &Transfer::downloadProgress, this, onProgress);
    connect(download, &Transfer::downloadFailed, this, onFailed);
    connect(download, &Transfer::downloadAborted, this,
            [this, handle] { update<Record>(handle, becomes(DownloadState::Aborted)); });
    connect(download, &Transfer::downloadComplete, this,
            [this, handle, transferred] { update<Record>(handle, becomes(transferred)); });
    // A provider may find that its download cannot work while it is still making it.
    if (download->hasEnded())
        onFailed(download);
}

void Downloads::addBookDownload(Handle handle, Transfer* download, const Content::Book& book) {
    const Location& chosen = *recordOf<BookDownload>(handle)->location;
    const QString mimeType = chosen.mimetype;
    const QVector<Content::MetaNvp> origin = {
        {"org_mimetype", mimeType}, {"org_url", chosen.url}, {"org_size", QString::number(chosen.size)}};

    follow<BookDownload>(handle, download);
    if (!download->hasEnded())
        ++unfinishedBooks_;
    connect(download, &Transfer::downloadFailed, this, [this] { --unfinishedBooks_; });
    connect(download, &Transfer::downloadAborted, this, [this] { --unfinishedBooks_; });
    connect(download, &Transfer::downloadComplete, this, [=, this] {
        // A provider's download may have learnt more about the book on its way.
        const auto* ofBook = qobject_cast<bs::BookDownload*>(download);
        ImportParam param{ofBook ? ofBook->book : book, download->file.fileName(), mimeType};
        param.book.addMetaNvps(origin);
        importBook(handle, param, download->madeFolder());
    });
    bookQueue_.addDownload(download);
    bookshelf_.callback(CallbackType::BookDownload, handle);
}

/// A file that is not what its type says is removed before the library sees it. Once the new copy is listed, the
/// copies of the same book from the same library in the same form that the library had are removed, so that a download
/// made again replaces the one before. The folders that the download made for its file go once they are empty.
void Downloads::importBook(Handle handle, const ImportParam& param, const QString& madeFolder) {
    const auto check = [param] {
        QString damage = damageOf(param.sourcePath, param.mimeType);
        if (!damage.isEmpty())
            QFile::remove(param.sourcePath);
        return damage;
    };
    const auto removeMadeFolders = [folder = QFileInfo(param.sourcePath).path(), madeFolder] {
        qts::removeEmptyFolders(folder, madeFolder);
    };
    runInPool(this, check, [this, handle, param, removeMadeFolders](const QString& damage) {
        if (!damage.isEmpty()) {
            removeMadeFolders();
            return endImport(handle, std::nullopt, damage);
        }
        const QList<Content::Book> before = library_.database().findCopies(param.book);
        ImportParam replacing = param;
        replacing.book = withReadersValues(param.book, before);
        whenEnded(library_.importBook(replacing), this, [=, this](const Outcome<ImportReturnStatus>& outcome) {
            const bool added = outcome.result.status == ImportReturnStatus::Added;
            if (added)
                removeOlderCopies(before, outcome.result.book);
            else if (isSingleFile(param))
                QFile::remove(param.sourcePath);
            removeMadeFolders();
            endImport(handle, added ? std::optional(outcome.result.book) : std::nullopt,
                      added ? QString() : whyNotAdded(param));
        });
    });
}

void Downloads::endImport(Handle handle, const std::optional<Content::Book>& added, const QString& message) {
    --unfinishedBooks_;
    update<BookDownload>(handle, [added, message](BookDownload& record, RecordArena& arena) {
        if (added)
            record.book = toRecord(arena, *added);
        else
            record.message = arena.copyStringOrNull(message);
        record.state = added ? DownloadState::Complete : DownloadState::Failed;
    });
}

void Downloads::removeOlderCopies(const QList<Content::Book>& before, const Content::Book& added) {
    const QString form = added.metaValue("org_mimetype");
    for (const Content::Book& copy : before) {
        // A returned loan that awaits its provider's word has no path, and stays.
        const QString path = copy.locations.value(0).url;
        if (!path.isEmpty() && copy.metaValue("org_mimetype") == form && path != added.locations.value(0).url)
            library_.deleteBook(path, false);
    }
}

void Downloads::addFileDownload(Handle handle, Transfer* download) {
    follow<FileDownload>(handle, download);
    fileQueue_.addDownload(download);
    bookshelf_.callback(CallbackType::FileDownload, handle);
}

void Downloads::addIssueDownload(Handle handle,
                                 const Local::Magazine::SubscriptionManager::IssueDownload& issueDownload,
                                 SubscriptionUpdater& subscriptions) {
    if (issueDownload.download)
        follow<IssueDownload>(handle, issueDownload.download);

    whenEnded(issueDownload.future, this,
              [this, handle, issueDownload, owner = QPointer(&subscriptions)](const Outcome<bool>& stored) {
                  const auto& [future, download, magazine, issue, location] = issueDownload;
                  const auto file =
                      stored.result && owner ? owner->manager().getIssueLocation(magazine, issue) : std::nullopt;
                  if (!file) {
                      update<IssueDownload>(handle, becomes(DownloadState::Failed));
                      return;
                  }
                  const QString startFile = owner->chooseStartFile(magazine, issue, *file);
                  update<IssueDownload>(handle, [file, startFile](IssueDownload& record, RecordArena& arena) {
                      record.storedLocation = toRecord(arena, *file);
                      record.storedPath = arena.copyPath(startFile);
                      record.state = DownloadState::Complete;
                  });
              });
    bookshelf_.callback(CallbackType::IssueDownload, handle);
}

void Downloads::abort(Handle handle) {
    const bool isDownload = handle.type == HandleType::BookDownload || handle.type == HandleType::FileDownload ||
                            handle.type == HandleType::IssueDownload;
    if (const auto transfer = transfers_.find(handle.id); isDownload && transfer != transfers_.end())
        transfer->second->abort();
}

void Downloads::abortAll() {
    // The newest first, so that no queued download is started only to be aborted.
    const auto transfers = transfers_;
    for (auto transfer = transfers.rbegin(); transfer != transfers.rend(); ++transfer) {
        if (transfer->second)
            transfer->second->abort();
    }
}

} // namespace bs::dll
