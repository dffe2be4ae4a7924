#include "local/book_import_handler.h"

#include "core/copy_dir_progress.h"
#include "core/files.h"
#include "core/formats.h"
#include "local/async.h"
#include "local/audio_folder.h"
#include "local/disk.h"
#include "local/edition_id.h"
#include "local/html_pictures.h"
#include "local/local_content.h"

namespace bs {

using dll::ImportStatus;

/// Shared with the pool and with the library's completion, so that it outlives a handler that is released early.
class BookImportHandler::Job : public std::enable_shared_from_this<Job> {
public:
    explicit Job(ImportParam param) : param_(std::move(param)) {}
    virtual ~Job() = default;

    void start(LocalContent& library, std::function<void()> report) {
        library_ = &library;
        libraryPath_ = library.directory();
        report_ = std::move(report);
        const auto self = shared_from_this();
        runInPool(
            library_, [self] { return self->copyFiles(); }, [self](const QString& copy) { self->OnCopyDone(copy); });
    }

    void abort() { aborted_ = true; }

    dll::BookImportProgress record;

private:
    /// Gives the path of the copy's main file, or nothing.
    QString copyFiles() {
        setStatus(ImportStatus::Started);
        const auto format = Content::getFormat(param_.mimeType);
        const QFileInfo source(param_.sourcePath);
        if (!format || format->isArchive || !source.isFile() || libraryPath_.isEmpty())
            return {};

        scratch_ = makeScratchFolder(libraryPath_);
        const QDir target(scratch_->filePath("book"));
        if (!scratch_->isValid() || !qts::mkpath(target.path()) || !copyBook(source, *format, target) || aborted_) {
            scratch_.reset();
            return {};
        }
        record.index = record.total.load();
        setStatus(ImportStatus::Copied);
        return target.filePath(source.fileName());
    }

    bool copyBook(const QFileInfo& source, const Content::Format& format, const QDir& target) {
        if (source.suffix().compare("m3u", Qt::CaseInsensitive) == 0)
            return copyPlaylist(source, target);
        if (format.hasStartFile)
            return copyFolder(source.absolutePath(), target);
        if (showsFilesOfItsFolder(format))
            return copyHtmlFile(source, target);
        beginCopy(1);
        return copyFile(source.filePath(), target.filePath(source.fileName()));
    }

    /// An HTML or DTBook file's pictures lie beside it or below it, and come along where it names them. Nothing else of
    /// its folder is the book's.
    bool copyHtmlFile(const QFileInfo& html, const QDir& target) {
        const QStringList pictures = picturesOfHtmlFile(html.filePath());
        beginCopy(static_cast<int>(pictures.size()) + 1);
        for (const QString& picture : pictures) {
            const QFileInfo destination(target, picture);
            if (!qts::mkpath(destination.path()) || !copyFile(html.dir().filePath(picture), destination.filePath()))
                return false;
        }
        hasPictures_ = !pictures.isEmpty();
        return copyFile(html.filePath(), target.filePath(html.fileName()));
    }

    /// Only the listed tracks are the book, wherever they lie and whatever lies beside the playlist.
    bool copyPlaylist(const QFileInfo& playlist, const QDir& target) {
        const Content::PlaylistCopy copy = Content::planPlaylistCopy(playlist.filePath());
        beginCopy(copy.tracks.size() + 1);
        for (const auto& [track, name] : copy.tracks) {
            const QFileInfo destination(target, name);
            if (!qts::mkpath(destination.path()) || !copyFile(track, destination.filePath()))
                return false;
        }
        return !copy.tracks.isEmpty() && qts::replaceFile(target.filePath(playlist.fileName()), copy.text);
    }

    bool copyFolder(const QString& folder, const QDir& target) {
        if (isSameOrInside(target.path(), folder))
            return false;
        // Made and used on this pool thread only.
        qts::CopyDirProgress progress;
        const auto stopWhenAborted = [&] {
            if (aborted_)
                progress.abort();
        };
        QObject::connect(&progress, &qts::CopyDirProgress::fileCopied, [&](uint index, uint total) {
            record.total = static_cast<int>(total);
            record.index = static_cast<int>(index);
            reportProgressUpdate();
            stopWhenAborted();
        });
        progress.beginScan();
        if (!qts::scanDir(folder, true, &progress) || aborted_)
            return false;
        beginCopy(static_cast<int>(progress.total()));
        progress.beginCopy();
        stopWhenAborted();
        const bool copied = qts::copyDir(folder, true, target.path(), static_cast<qts::IScanDirObserver*>(&progress));
        progress.finish();
        return copied;
    }

    bool copyFile(const QString& source, const QString& destination) {
        if (aborted_)
            return false;
        record.index = filesCopied_++;
        reportProgressUpdate();
        return qts::copyReaderFile(source, destination, [this] { return !aborted_; });
    }

    void beginCopy(int files) {
        record.total = files;
        setStatus(ImportStatus::Copying);
    }

    void OnCopyDone(const QString& copy) {
        // A change of user in the meantime must not carry the book into another library.
        if (copy.isEmpty() || library_->directory() != libraryPath_) {
            finish(ImportStatus::Failed);
            return;
        }
        ImportParam staged{param_.book, copy, param_.mimeType, true, hasPictures_};
        staged.book.contentProviderId = ownFilesProviderId;
        whenEnded(library_->importBook(staged), library_,
                  [self = shared_from_this()](const Outcome<ImportReturnStatus>& outcome) {
                      const bool added = outcome.result.status == ImportReturnStatus::Added;
                      self->finish(added ? ImportStatus::Added : ImportStatus::Failed);
                  });
    }

    void finish(ImportStatus status) {
        scratch_.reset();
        setStatus(status);
    }

    void setStatus(ImportStatus status) {
        record.status = status;
        reportProgressUpdate();
    }

    void reportProgressUpdate() {
        if (reportIsWaiting_.exchange(true))
            return;
        post(library_, [self = shared_from_this()] {
            self->reportIsWaiting_ = false;
            self->report_();
        });
    }

    const ImportParam param_;
    LocalContent* library_ = nullptr;
    QString libraryPath_;
    std::function<void()> report_;
    std::atomic<bool> reportIsWaiting_ = false;
    std::shared_ptr<QTemporaryDir> scratch_;
    std::atomic<bool> aborted_ = false;
    int filesCopied_ = 0;
    bool hasPictures_ = false;
};

BookImportHandler::BookImportHandler(ImportParam param) : job_(std::make_shared<Job>(std::move(param))) {}

BookImportHandler::~BookImportHandler() {
    abort();
}

dll::BookImportProgress& BookImportHandler::progress() {
    return job_->record;
}

void BookImportHandler::start(LocalContent& library, std::function<void()> report) {
    job_->start(library, std::move(report));
}

void BookImportHandler::abort() {
    job_->abort();
}

} // namespace bs
