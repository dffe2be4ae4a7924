/// A service whose content lists hold the issues of a single periodical. Listing the issues first has every new one
/// issued to the reader, so their downloads need not ask for that.
#pragma once

#include "providers/dodp/agencies/periodical_provider.h"

namespace bs::ContentProvider::Implementations {

class NKL : public PeriodicalProvider {
public:
    MagazineResultFuturePtr getMagazines(const QString& filter, int page) override;
    MagazineResultFuturePtr getForcedSubscriptions() override { return getMagazines({}, 0); }
    IssueListResultFuturePtr getIssues(const Content::Magazine& magazine) override;
    FileDownload* getFileDownload(const Content::Magazine& magazine, const Content::Issue& issue,
                                  const Content::Location& location) override;
    using DODP::getFileDownload;

protected:
    void onIssueInfo(Content::Issue& issue, const Content::Book& book) const override;

private:
    void issueNext(const IssueListResultFuturePtr& future);

    PendingFuture<IssueListResult> pendingIssues_;
    /// The items of the running listing that are still to be issued.
    QVector<Content::Book> issueQueue_;
};

} // namespace bs::ContentProvider::Implementations
