#include "providers/dodp/agencies/anderslezen.h"

#include "providers/dodp/dodp_file_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

class ANDERSLEZENDownload : public DODPFileDownload {
public:
    using DODPFileDownload::DODPFileDownload;

protected:
    void OnDownloadFailed(FileDownload* download) override {
        if (std::exchange(hasLostFile_, true) || fileNames().size() == 1)
            DODPFileDownload::OnDownloadFailed(download);
        else
            dropFile(download);
    }

private:
    bool hasLostFile_ = false;
};

} // namespace

void ANDERSLEZEN::searchResultHook(const SearchContext&, Content::Book& book) {
    if (const QString cover = book.metaValue("coverimage_url"); !cover.isEmpty())
        book.thumbnailUrl = cover;
}

Content::Book ANDERSLEZEN::onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) {
    Content::Book described = DODP::onBookInfo(metadata, book);
    Content::Location files = described.locations.takeFirst();
    files.size = 0;
    described.addLocation(files);
    return described;
}

FileDownload* ANDERSLEZEN::createFileDownload(const Content::Book& book) {
    return new ANDERSLEZENDownload(session, book, workFolder);
}

} // namespace bs::ContentProvider::Implementations
