#include "providers/bookshare_nls_rnib/unavailable_provider.h"

#include "core/book_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char unavailable[] = "This library service is not supported in this version.";

class UnavailableDownload : public BookDownload {
public:
    UnavailableDownload() { prefetch = true; }

private:
    void prepare() override {
        after(0, [this] { fail(unavailable); });
    }
};

} // namespace

bool UnavailableProvider::init(ContentProviderPtr provider) {
    contentProviderId_ = provider->contentProviderId;
    return true;
}

LoginResultFuturePtr UnavailableProvider::login(const UserCredentials&) {
    // Nothing was asked of the service, so what is remembered for it stays.
    return qts::resolvedFuture(LoginResult{
        .status = LoginResult::Unsupported, .message = unavailable, .contentProviderId = contentProviderId_});
}

SearchResultFuturePtr UnavailableBooks::search(const SearchQuery&) {
    const auto future = qts::canceledFuture<SearchResult>();
    future->result.text = unavailable;
    return future;
}

Content::BookFuturePtr UnavailableBooks::getBookInfo(const Content::Book&) {
    return qts::canceledFuture<Content::Book>();
}

BookActionResultFuturePtr UnavailableBooks::doBookAction(const Content::Book&, BookActionType type) {
    return qts::resolvedFuture(BookActionResult{type, BookActionResult::Failed, unavailable});
}

FileDownload* UnavailableBooks::getFileDownload(const Content::Book&, const Content::Location&) {
    return new UnavailableDownload;
}

MagazineResultFuturePtr UnavailableMagazines::getMagazines(const QString&, int) {
    return qts::canceledFuture<QList<Content::Magazine>>();
}

IssueListResultFuturePtr UnavailableMagazines::getIssues(const Content::Magazine&) {
    return qts::canceledFuture<IssueListResult>();
}

IssueResultFuturePtr UnavailableMagazines::getIssueInfo(const Content::Magazine&, const Content::Issue&) {
    return qts::canceledFuture<Content::Issue>();
}

FileDownload* UnavailableMagazines::getFileDownload(const Content::Magazine&, const Content::Issue&,
                                                    const Content::Location&) {
    return new UnavailableDownload;
}

} // namespace bs::ContentProvider::Implementations
