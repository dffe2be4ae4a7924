#include "providers/dodp/agencies/nkl.h"

#include "providers/dodp/agencies/periodicals.h"
#include "providers/dodp/dodp_file_download.h"

namespace bs::ContentProvider::Implementations {

namespace {

/// Stored subscriptions carry this id; the provider id tells the services apart.
constexpr char magazineId[] = "90823409823";

IssueListResult issuesOf(const dodp::contentList& list) {
    IssueListResult result;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Content::Book& item : list.items)
        result.items.append(dodp::issueOf(item, now));
    return result;
}

} // namespace

MagazineResultFuturePtr NKL::getMagazines(const QString&, int) {
    const QString label = serviceAttributes ? serviceAttributes->getGroup("service")->getValue("text") : QString();
    return qts::resolvedFuture(QList{makeMagazine(magazineId, label.isEmpty() ? providerName : label)});
}

IssueListResultFuturePtr NKL::getIssues(const Content::Magazine&) {
    const auto future = pendingIssues_.begin();
    const auto onNew = [this, future](const dodp::ContentList& list) {
        issueQueue_ = list.value.items;
        issueNext(future);
    };
    client.getContentList("new", {}, {future, onNew});
    return future;
}

/// One at a time from the end, since the order of issuing is the order of the "issued" list. A listing that runs out
/// of time loses nothing: what it has issued is no longer new.
void NKL::issueNext(const IssueListResultFuturePtr& future) {
    if (issueQueue_.isEmpty()) {
        const auto onIssued = [future](const dodp::ContentList& list) { future->resolve(issuesOf(list.value)); };
        client.getContentList("issued", {}, {future, onIssued});
        return;
    }
    client.issueContent(issueQueue_.takeLast().localId,
                        {future, [this, future](const dodp::Bool&) { issueNext(future); }});
}

void NKL::onIssueInfo(Content::Issue& issue, const Content::Book& book) const {
    issue.locations = book.locations;
}

FileDownload* NKL::getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                   const Content::Location& location) {
    FileDownload* download = PeriodicalProvider::getFileDownload(magazine, issue, location);
    if (auto* files = dynamic_cast<DODPFileDownload*>(download))
        files->issueFirst = false;
    return download;
}

} // namespace bs::ContentProvider::Implementations
