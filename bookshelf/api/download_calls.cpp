#include "api/conversion.h"
#include "api/download_questions.h"
#include "api/runtime.h"
#include "core/formats.h"

#include <bookshelf/providers.h>

using namespace bs::dll;
namespace Content = bs::Content;

namespace {

/// A streamed package that is already on this machine is downloaded in full from what it describes.
Content::Location withLocalStreaming(const Content::Location& location) {
    const auto format = Content::getFormat(location.mimetype);
    if (format && format->isStreamed && isLocalFile(location.url))
        return {"FROM_LOCAL_STREAMING", format->streamContentType};
    return location;
}

} // namespace

Handle bs_download(Handle book, Location* location) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        const auto value = valueOf<Content::Book>(book);
        if (!value || !location || !engine.isOnline())
            return {};
        // Copied first, because the host may release the record while it answers a question.
        const QString mimeType = location->mimetype;
        const unsigned size = location->size;
        const auto url = confirmGroup(engine.bookshelf, *value, hostUrl(location->url));
        if (!url || !confirmMember(engine, value->contentProviderId, MemberRequest::Download))
            return {};
        const auto found = findLocation(value->locations, *url, mimeType, size);
        if (!found)
            return {};

        const Content::Location source = withLocalStreaming(*found);
        bs::FileDownload* download = engine.providers()->getFileDownload(*value, source);
        if (!download)
            return {};
        const auto convert = [&](RecordArena& arena) {
            auto* record = arena.make<BookDownload>();
            record->book = toRecord(arena, *value);
            record->location = toRecord(arena, source);
            return record;
        };
        const Handle handle = addRecord(HandleType::BookDownload, convert)->handle;
        engine.downloads.addBookDownload(handle, download, *value);
        return handle;
    });
}

BookDownload* bs_getBookDownload(Handle handle) {
    return readResult<BookDownload>(__func__, handle, {HandleType::BookDownload});
}

Handle bs_queueFileDownload(const char* url, const char* outputPath) {
    return withEngine(__func__, [&](Engine& engine) -> Handle {
        if (!url || !outputPath || !engine.isOnline())
            return {};
        const auto convert = [&](RecordArena& arena) {
            auto* record = arena.make<FileDownload>();
            record->url = arena.copyString(url);
            record->outputPath = arena.copyPath(hostPath(outputPath));
            return record;
        };
        const Handle handle = addRecord(HandleType::FileDownload, convert)->handle;
        engine.downloads.addFileDownload(handle, new bs::FileDownload(QUrl(url), hostPath(outputPath)));
        return handle;
    });
}

FileDownload* bs_getFileDownload(Handle handle) {
    return readResult<FileDownload>(__func__, handle, {HandleType::FileDownload});
}

void bs_abortDownload(Handle handle) {
    withEngine(__func__, [&](Engine& engine) { engine.downloads.abort(handle); });
}
