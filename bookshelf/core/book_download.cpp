#include "core/book_download.h"

#include "core/formats.h"

namespace bs {

BookDownload::BookDownload(const QUrl& source, const QString& fileName, bool needsPrefetch)
    : FileDownload(source, fileName), prefetch(needsPrefetch) {}

BookDownload::BookDownload(const QUrl& source, const QString& fileName, const Content::Book& content,
                           bool needsPrefetch)
    : FileDownload(source, fileName), book(content), prefetch(needsPrefetch) {
    id = content.id;
}

void BookDownload::setBook(const Content::Book& content) {
    book = content;
    id = content.id;
}

bool BookDownload::expectsBook() const {
    const auto format = Content::getFormat(location.mimetype);
    return format && !(format->family == Content::Format::Html && !format->isArchive);
}

bool BookDownload::start() {
    if (hasEnded() || std::exchange(turnCame_, true))
        return false;
    if (!prefetch || prepared_)
        return startTransfer();
    prepare();
    return !hasEnded();
}

void BookDownload::onPrefetchComplete(const QString& finalUrl, const QString& fileOutput) {
    if (hasEnded() || prepared_)
        return;
    url = QUrl(finalUrl);
    file.setFileName(fileOutput);
    finishPrefetch();
}

void BookDownload::finishPrefetch() {
    if (!std::exchange(prepared_, true) && turnCame_ && !hasEnded())
        startTransfer();
}

bool BookDownload::startTransfer() {
    return FileDownload::start();
}

} // namespace bs
