#include "providers/dodp/agencies/nlb.h"

#include "providers/dodp/dodp_file_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr int searchTimeoutMs = 20000;
constexpr int resourceRetries = 10;
/// A newspaper's edition ends in its date.
constexpr int dateLength = 6;

bool isNewspaper(const Content::Book& book) {
    return book.metaValue("Category") == "NEWSPAPER";
}

} // namespace

SearchResultFuturePtr NLB::search(const SearchQuery& query) {
    const auto future = DODP::search(query);
    future->setTimeout(searchTimeoutMs);
    return future;
}

void NLB::searchResultHook(const SearchContext& context, Content::Book& book) {
    if (const QString expiry = book.metaValue("expireDate"); !expiry.isEmpty())
        book.addMetaNvp("Expires", expiry);
    if (isNewspaper(book) && book.edition.size() > dateLength)
        book.title += " - " + book.edition.right(dateLength);
    markOnlineBookshelf(context, book);
}

Content::Book NLB::onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) {
    Content::Book described = DODP::onBookInfo(metadata, book);
    if (isNewspaper(described)) {
        described.removeMetaValue("content-identifier");
        described.addMetaNvp("content-identifier", described.localId);
    }
    return described;
}

FileDownload* NLB::createFileDownload(const Content::Book& book) {
    auto* download = new DODPFileDownload(session, book, workFolder);
    download->retryLimit = resourceRetries;
    download->issueFirst = !isNewspaper(book);
    return download;
}

} // namespace bs::ContentProvider::Implementations
