// The manager's requests: each finds its implementation and gets its time-out or its statistics.

#include "core/book_download.h"
#include "core/content_provider_manager.h"

namespace bs::ContentProvider {

namespace {

constexpr char unknownFailure[] = "Tessellon: reason unknown.";

/// The reason is the network's, and no text of the provider's goes with it: whatever it read, it did not come from the
/// service.
LoginResult unanswered(LoginResult result) {
    result.status = LoginResult::ConnectionTimeout;
    result.message.clear();
    return result;
}

template <class T>
qts::FuturePtr<T> limited(qts::FuturePtr<T> future, int msec) {
    if (future)
        future->setTimeout(msec);
    return future;
}

} // namespace

template <class T>
qts::FuturePtr<T> ContentProviderManager::signingOutOnRefusal(qts::FuturePtr<T> future,
                                                              const QString& contentProviderId) {
    if (!future)
        return future;
    // Connected before the caller's handlers, so that the provider is signed out by the time they hear the end.
    connect(future.data(), &qts::FutureBase::finished, this, [this, request = future.data(), contentProviderId] {
        ContentProviderImplementation* implementation = implementationOf(contentProviderId);
        if (!request->credentialsRefused || !implementation || implementation->getLoginStatus() != LoggedIn)
            return;
        implementation->logout();
        emit signedOut(contentProviderId);
    });
    return future;
}

ContentProviderImplementation* ContentProviderManager::implementationOf(const QString& contentProviderId) const {
    const auto found = implementations_.find(contentProviderId);
    return found == implementations_.end() ? nullptr : found->second.get();
}

BookProviderImplementation* ContentProviderManager::bookProviderOf(const QString& contentProviderId) const {
    return dynamic_cast<BookProviderImplementation*>(implementationOf(contentProviderId));
}

MagazineProviderImplementation*
ContentProviderManager::signedInMagazineProviderOf(const QString& contentProviderId) const {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    auto* provider = dynamic_cast<MagazineProviderImplementation*>(implementation);
    return provider && implementation->getLoginStatus() != LoggedOut ? provider : nullptr;
}

LoginResultFuturePtr ContentProviderManager::login(const QString& contentProviderId,
                                                   const UserCredentials& userCredentials) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    const LoginResultFuturePtr future = implementation ? implementation->login(userCredentials) : nullptr;
    if (!future)
        return future;
    // Each reply on the way to the sign-in is judged by the kind's own shape of an answer.
    future->isOutage = [shape = implementation->signInShape()](const HttpResponse& response) {
        return isOutage(response, shape);
    };
    future->setTimeout(loginTimeout_, [result = &future->result] { *result = unanswered(*result); });
    // A server that could not be reached, or something that answered in its place, has refused nothing, and neither
    // has the service before it was sent the password or token, or once it had taken them; so whatever the provider
    // made of it, the reader's credentials are kept. Completion reaches this connection before the caller's `finished`.
    connect(future.data(), &qts::FutureBase::completed, future.data(), [request = future.data()] {
        LoginResult& result = request->result;
        if (result.status == LoginResult::ConnectionTimeout ||
            (request->outage && result.status != LoginResult::Success) ||
            (LoginResult::isRefusal(result.status) && (!request->credentialsAnswered || request->credentialsAccepted)))
            result = unanswered(result);
    });
    return future;
}

LoginStatus ContentProviderManager::logout(const QString& contentProviderId) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    return implementation ? implementation->logout() : NoLogin;
}

LoginStatus ContentProviderManager::getLoginStatus(const QString& contentProviderId) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    return implementation ? implementation->getLoginStatus() : NoLogin;
}

bool ContentProviderManager::signsInWithToken(const QString& contentProviderId) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    return implementation && implementation->signsInWithToken();
}

CategoryFuturePtr ContentProviderManager::getCategories(const QString& contentProviderId, const QString& categoryId) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    return signingOutOnRefusal(implementation ? implementation->getCategories(categoryId) : nullptr, contentProviderId);
}

bool ContentProviderManager::executeCommand(const QString& contentProviderId, const QString& command,
                                            const QString& argument, QString& result) {
    ContentProviderImplementation* implementation = implementationOf(contentProviderId);
    return implementation && implementation->executeCommand(command, argument, result);
}

SearchResultFuturePtr ContentProviderManager::search(const SearchQuery& query) {
    BookProviderImplementation* provider = bookProviderOf(query.contentProviderId);
    const SearchResultFuturePtr future =
        signingOutOnRefusal(provider ? provider->search(query) : nullptr, query.contentProviderId);
    statMap_.watchSearch(future);
    return limited(future, searchTimeout_);
}

Content::BookFuturePtr ContentProviderManager::getBookInfo(const Content::Book& book) {
    BookProviderImplementation* provider = bookProviderOf(book.contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getBookInfo(book), bookInfoTimeout_) : nullptr,
                               book.contentProviderId);
}

BookActionResultFuturePtr ContentProviderManager::doBookAction(const Content::Book& book, BookActionType type) {
    BookProviderImplementation* provider = bookProviderOf(book.contentProviderId);
    return signingOutOnRefusal(provider ? provider->doBookAction(book, type) : nullptr, book.contentProviderId);
}

FileDownload* ContentProviderManager::getFileDownload(const Content::Book& book, const Content::Location& location) {
    BookProviderImplementation* provider = bookProviderOf(book.contentProviderId);
    FileDownload* download = provider ? provider->getFileDownload(book, location) : nullptr;
    if (!download)
        return nullptr;
    download->debugOutput = debugOutput_;
    auto* bookDownload = qobject_cast<BookDownload*>(download);
    if (!bookDownload)
        return download;
    if (bookDownload->book.id.isEmpty())
        bookDownload->setBook(book);
    if (bookDownload->location.url.isEmpty())
        bookDownload->location = location;

    // With the manager as their context, the handlers go with it.
    connect(download, &FileDownload::downloadComplete, this,
            [=, this] { statMap_.logDownload(book, location, userIdentity(book.contentProviderId)); });
    if (download->progress() > 0) {
        connect(download, &FileDownload::downloadFailed, this, [=, this] {
            if (!download->failureRecorded)
                statMap_.logFailedDownload(book, location, unknownFailure, userIdentity(book.contentProviderId));
        });
    }
    return download;
}

QString ContentProviderManager::getUserId(const QString& contentProviderId) {
    auto* provider = dynamic_cast<MagazineProviderImplementation*>(implementationOf(contentProviderId));
    return provider ? provider->getUserId() : QString();
}

MagazineResultFuturePtr ContentProviderManager::getMagazines(const QString& contentProviderId, const QString& filter,
                                                             int page) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getMagazines(filter, page), searchTimeout_) : nullptr,
                               contentProviderId);
}

IssueListResultFuturePtr ContentProviderManager::getIssues(const QString& contentProviderId,
                                                           const Content::Magazine& magazine) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getIssues(magazine), searchTimeout_) : nullptr,
                               contentProviderId);
}

IssueResultFuturePtr ContentProviderManager::getIssueInfo(const QString& contentProviderId,
                                                          const Content::Magazine& magazine,
                                                          const Content::Issue& issue) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getIssueInfo(magazine, issue), searchTimeout_) : nullptr,
                               contentProviderId);
}

MagazineResultFuturePtr ContentProviderManager::getSuggestedSubscriptions(const QString& contentProviderId) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getSuggestedSubscriptions(), searchTimeout_) : nullptr,
                               contentProviderId);
}

MagazineResultFuturePtr ContentProviderManager::getForcedSubscriptions(const QString& contentProviderId) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(contentProviderId);
    return signingOutOnRefusal(provider ? limited(provider->getForcedSubscriptions(), searchTimeout_) : nullptr,
                               contentProviderId);
}

FileDownload* ContentProviderManager::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                                      const Content::Location& location) {
    MagazineProviderImplementation* provider = signedInMagazineProviderOf(magazine.contentProviderId);
    FileDownload* download = provider ? provider->getFileDownload(magazine, issue, location) : nullptr;
    if (!download)
        return nullptr;
    download->debugOutput = debugOutput_;
    connect(download, &FileDownload::downloadComplete, this,
            [=, this] { statMap_.logDownload(magazine, issue, location, userIdentity(magazine.contentProviderId)); });
    if (download->progress() > 0) {
        connect(download, &FileDownload::downloadFailed, this, [=, this] {
            statMap_.logFailedDownload(magazine, issue, location, unknownFailure,
                                       userIdentity(magazine.contentProviderId));
        });
    }
    return download;
}

void ContentProviderManager::onBookDeleted(const QString& contentProviderID, const QString& bookLocalID) {
    for (const ContentProviderPtr& provider : std::as_const(contentProviders_)) {
        ContentProviderImplementation* implementation = implementationOf(provider->contentProviderId);
        if (!implementation || provider->contentProviderId.compare(contentProviderID, Qt::CaseInsensitive) != 0)
            continue;
        if (implementation->bookDeleted(bookLocalID)) {
            emit bookReturned(contentProviderID, bookLocalID);
        } else {
            connect(implementation, &ContentProviderImplementation::bookReturned, this,
                    &ContentProviderManager::bookReturned, Qt::UniqueConnection);
        }
        return;
    }
}

} // namespace bs::ContentProvider
