/// The download of one book, which may first have to ask its service where the file is.
#pragma once

#include "core/content.h"
#include "core/file_download.h"

namespace bs {

/// With `prefetch` set, `start` calls `prepare` in place of sending a request. The subclass takes its steps through
/// `await` and `after`, which stop at an abort, and ends them with `onPrefetchComplete` or `fail`.
class BookDownload : public FileDownload {
    Q_OBJECT

public:
    BookDownload() = default;
    BookDownload(const QUrl& source, const QString& fileName, bool needsPrefetch = false);
    BookDownload(const QUrl& source, const QString& fileName, const Content::Book& content, bool needsPrefetch = false);

    /// Also makes the book's id the download's.
    void setBook(const Content::Book& content);

    Content::Book book;
    Content::Location location;
    bool prefetch = false;

public slots:
    bool start() override;
    /// Begins the transfer; for a download that is still queued, when its turn comes.
    void onPrefetchComplete(const QString& finalUrl, const QString& fileOutput);

protected:
    /// Where the location names a format, unless that format is a web page.
    bool expectsBook() const override;
    virtual void prepare() {}
    /// Begins the transfer with the address and file as they stand, or leaves that to `start`.
    void finishPrefetch();
    virtual bool startTransfer();

private:
    bool turnCame_ = false;
    bool prepared_ = false;
};

} // namespace bs
