#include "providers/dodp/agencies/nota.h"

#include "providers/dodp/book_mapping.h"
#include "providers/dodp/dodp_file_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr qint64 unknownSize = -1;

/// Its progress goes by whole files, whatever their sizes.
class NotaDownload : public DODPFileDownload {
public:
    using DODPFileDownload::DODPFileDownload;

protected:
    void reportCombinedProgress() override { reportProgress(finishedFraction(), 1, 0); }
};

} // namespace

bool NOTA::init(ContentProviderPtr provider) {
    coverUrlTemplate_ = provider->categories.renderInfoValue("cover-url");
    return DODP::init(provider);
}

void NOTA::startSearch(const SearchContext& context) {
    requestItems(context, pageRangeHook(context));
}

void NOTA::onBrowseResult(const SearchContext& context, dodp::ContentList list) {
    for (Content::Book& book : list.value.items) {
        if (const QStringList parts = book.title.split('$'); parts.size() == 2) {
            book.author = parts.first();
            book.title = parts.last();
        }
        book.thumbnailUrl = QString(coverUrlTemplate_).replace("%edition%", book.edition);
    }
    deliverBooks(context, std::move(list.value.items));
}

Content::Book NOTA::onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) {
    if (metadata.failed())
        return book;
    Content::Book described = dodp::bookFromMetadata(metadata.value, book);
    if (qint64& size = described.locations.first().size; size == unknownSize)
        size = 0;
    offerStream(described);
    return described;
}

FileDownload* NOTA::createFileDownload(const Content::Book& book) {
    auto* download = new NotaDownload(session, book, workFolder);
    download->issueFirst = false;
    return download;
}

} // namespace bs::ContentProvider::Implementations
