#include "providers/dodp/agencies/periodical_provider.h"

#include "providers/dodp/agencies/periodicals.h"

namespace bs::ContentProvider::Implementations {

QString PeriodicalProvider::getUserId() {
    return session->loggedIn ? session->userName : QString();
}

IssueResultFuturePtr PeriodicalProvider::getIssueInfo(const Content::Magazine& magazine, const Content::Issue& issue) {
    Content::Book item = dodp::bookToDownload(issue);
    item.title = magazine.name;
    item.edition = issue.edition;

    const auto future = pendingIssueInfo_.begin(issue);
    const auto onMetadata = [this, future, item](const dodp::Metadata& metadata) {
        onIssueInfo(future->result, onBookInfo(metadata, item));
        future->complete(true);
    };
    client.getContentMetadata(issue.id, {future, onMetadata});
    return future;
}

FileDownload* PeriodicalProvider::getFileDownload(const Content::Magazine&, const Content::Issue& issue,
                                                  const Content::Location& location) {
    return getFileDownload(dodp::bookToDownload(issue), location);
}

Content::Magazine PeriodicalProvider::makeMagazine(const QString& id, const QString& name) const {
    Content::Magazine magazine;
    magazine.id = id;
    magazine.name = name;
    magazine.contentProviderId = providerId;
    magazine.user = session->userName;
    return magazine;
}

} // namespace bs::ContentProvider::Implementations
